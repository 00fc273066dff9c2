// The command line's options (run_options.h).
#include "uninstall/run_options.h"

#include "platform/text.h"

namespace {

// The options a /quiet run takes after its first argument, in any order and
// any letter case: /log=PATH, /log PATH, and /norestart (the run never
// restarts the machine). Anything else is ignored.
void ParseQuietOptions(const std::vector<std::string>& args, RunOptions& options) {
    const std::string logSwitch = "/log";
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (StartsWithIgnoreCase(arg, logSwitch + "=")) {
            if (arg.size() > logSwitch.size() + 1) options.logPath = arg.substr(logSwitch.size() + 1);
        } else if (EqualsIgnoreCase(arg, logSwitch) && i + 1 < args.size()) {
            // "/log /norestart" names no log: an option is never taken for a path.
            if (args[i + 1].rfind("/", 0) != 0) options.logPath = args[++i];
        }
    }
}

}  // namespace

RunOptions ParseRunOptions(const std::string& commandLine) {
    const auto args = SplitCommandLine(commandLine);
    RunOptions options;
    const std::string first = args.size() > 1 ? args[1] : "";
    options.quiet = EqualsIgnoreCase(first, "/quiet");
    options.ask = !options.quiet && first != "/y";
    if (options.quiet) ParseQuietOptions(args, options);
    return options;
}
