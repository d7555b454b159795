#pragma once

#include <optional>
#include <string>
#include <string_view>

/**
 * The answer to the options a desktop program is expected to know, for main() to print before
 * anything else starts: the usage text for --help or -h, "qinghe-novel <version>" for --version
 * or -v, each ending in a line break. The first of them on the command line wins; an argument
 * after "--" is no option. Returns nothing when none of them is given: every other argument is
 * left to Qt and otherwise ignored. Throws nothing.
 */
std::optional<std::string> commandLineReply(int argc, const char *const argv[],
                                            std::string_view version);
