#include "uninstall/run_options.h"

#include "platform/text.h"

RunOptions ParseRunOptions(const std::string& commandLine) {
    const auto args = SplitCommandLine(commandLine);
    RunOptions options;
    const std::string first = args.size() > 1 ? args[1] : "";
    options.quiet = EqualsIgnoreCase(first, "/quiet");
    options.ask = !options.quiet && first != "/y";
    const std::string logSwitch = "/log=";
    if (options.quiet && args.size() > 2 && args[2].size() > logSwitch.size() &&
        EqualsIgnoreCase(args[2].substr(0, logSwitch.size()), logSwitch))
        options.logPath = args[2].substr(logSwitch.size());
    return options;
}
