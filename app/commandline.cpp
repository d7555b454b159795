/*
 * Decides before Qt starts whether the command line asks for help or the version, and picks out
 * the few arguments Qt may see. Both functions scan argv from index 1 and stop at "--".
 */
#include "app/commandline.h"

namespace {

const char *const Usage = "Usage: qinghe-novel [OPTION]\n"
                          "Write a novel in four chapters, saved as you type.\n"
                          "\n"
                          "Opens the community web site, then a window on the chapters\n"
                          "novel/01.chr ... novel/04.chr under the current directory.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "\n"
                          "Other arguments are ignored, apart from Qt's -platform and -display.\n"
                          "See qinghe-novel(1) for the exit statuses.\n";

} // namespace

std::optional<std::string> commandLineReply(int argc, const char *const argv[],
                                            std::string_view version)
{
    // A null entry ends the scan early, as argc would. The first help or version option returns at
    // once, so "-v -h" prints only the version.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return std::string(Usage);
        if (argument == "--version" || argument == "-v")
            return "qinghe-novel " + std::string(version) + "\n";
    }
    return std::nullopt;
}

std::vector<char *> qtArguments(int argc, char *argv[])
{
    std::vector<char *> kept;
    if (argc > 0 && argv[0] != nullptr)
        kept.push_back(argv[0]);
    // The test i + 1 < argc means an option must have a value after it. With {prog, -platform} the
    // loop never runs. With {prog, --display, :1, x} the result is prog, --display, :1, null.
    for (int i = 1; i + 1 < argc && argv[i] != nullptr && argv[i + 1] != nullptr; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        // rfind("--", 0) == 0 is a starts-with test. One dash is dropped from a double-dash
        // option, so "--platform" compares as "-platform".
        const std::string_view option = argument.substr(argument.rfind("--", 0) == 0 ? 1 : 0);
        if (option == "-platform" || option == "-display") {
            kept.push_back(argv[i]);
            // The value is skipped with ++i, so it is never read as an option itself.
            kept.push_back(argv[++i]);
        }
    }
    // main passes size() - 1 as argc, so this closing null is not counted.
    kept.push_back(nullptr);
    return kept;
}
