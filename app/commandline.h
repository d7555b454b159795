#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
 * The answer to the options a desktop program is expected to know, for main() to print before
 * anything else starts: the usage text for --help or -h, "qinghe-novel <version>" for --version
 * or -v, each ending in a line break. The first of them on the command line wins; an argument
 * after "--" is no option. Returns nothing when none of them is given: every other argument is
 * ignored, apart from the ones qtArguments() keeps. Throws nothing.
 */
std::optional<std::string> commandLineReply(int argc, const char *const argv[],
                                            std::string_view version);

/**
 * The arguments to hand to Qt: the program's name, then only the choice of platform and
 * display (-platform NAME, -display NAME, also with two dashes), in their order, followed by
 * a null pointer as argv's end. Qt's other options (a window title or geometry, a style,
 * right-to-left layout …) would change the window, which has one look and one place to start;
 * they are dropped with every other argument. An option without its value is dropped too, and
 * nothing after "--" is taken. The pointers are argv's own. Throws nothing but std::bad_alloc.
 */
std::vector<char *> qtArguments(int argc, char *argv[]);
