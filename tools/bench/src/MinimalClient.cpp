#include "MinimalClient.h"

#include "DevTools/DevToolsConnection.h"

#include <cstdio>

namespace navorel::bench {

using nlohmann::json;

int rawEvaluate(unsigned short port, const std::string& browserPath, const std::string& pageTargetId,
                const std::string& expression) {
    auto connection = DevToolsConnection::connect("127.0.0.1", port, browserPath);
    if (!connection) return 4;
    auto attached = (*connection)->call("Target.attachToTarget", {{"targetId", pageTargetId}, {"flatten", true}});
    if (!attached || !attached->contains("sessionId")) return 1;
    auto value = (*connection)->call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                                     (*attached)["sessionId"].get<std::string>());
    if (!value || !value->contains("result")) return 1;
    std::printf("%s\n", (*value)["result"].value("value", json()).dump().c_str());
    return 0;
}

int rawListTabs(unsigned short port, const std::string& browserPath) {
    auto connection = DevToolsConnection::connect("127.0.0.1", port, browserPath);
    if (!connection) return 4;
    auto listed = (*connection)->call("Target.getTargets", {{"filter", json::array({{{"type", "tab"}}})}});
    if (!listed || !listed->contains("targetInfos")) return 1;
    std::size_t tabs = 0;
    for (const auto& info : (*listed)["targetInfos"]) {
        if (info.value("type", "") == "tab" && info.contains("title") && info.contains("url")) ++tabs;
    }
    std::printf("%zu\n", tabs);
    return 0;
}

} // namespace navorel::bench
