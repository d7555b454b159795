#pragma once

#include <utility>

/**
 * Creates an object that its Qt parent owns: the parent deletes it with itself, so what this
 * returns is a plain view of the object, never something to free. The arguments are the
 * constructor's own, the parent among them.
 */
template <class Object, class... Args> Object *createChild(Args &&...args)
{
    // Qt's parent-child ownership is the one owner here; a smart pointer would delete twice.
    return new Object(std::forward<Args>(args)...); // NOLINT(cppcoreguidelines-owning-memory)
}
