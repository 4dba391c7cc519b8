#pragma once

#include "BrowserHandling/BrowserTabData.h"
#include "BrowserHandling/TabDetailBounds.h"
#include "BrowserHandling/TargetContext.h"
#include "Intents/AppEntity.h"
#include "Intents/IntentFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// A browser tab as the tab actions hand it to the workflow tool, and as the
// workflow hands it back to an action that works on that tab. It carries the
// browser it came from; it cannot be found again from its identifier alone.
struct BrowserTabEntity {
    TargetContext targetContext{"", ""};
    std::string title;
    std::string url;
    std::optional<std::string> htmlDocument;
    std::optional<std::string> textContent;
    std::optional<std::string> selectionText;
    std::optional<std::string> selectionMD;
    bool isLoading = false;
    bool isPrivate = false;
    // The target's id, a colon and the browser's own tab identifier.
    std::string fullID;
    std::optional<IntentFile> selectionRTFD;

    // The browser's own tab identifier, as the family libraries take it.
    std::string id() const;

    friend bool operator==(const BrowserTabEntity&, const BrowserTabEntity&) = default;
};

// The entity of a tab record from a script run against `targetContext`. A
// selection that holds more than white space also comes as Markdown (or the
// conversion-failed text) and, when it converts, as a rich-text file. Each
// text is cut to `bounds`, with a mark where it is cut.
BrowserTabEntity makeBrowserTabEntity(BrowserTabData tabData, const TargetContext& targetContext,
                                      TabDetailBounds bounds = {});

template <>
struct AppEntityDefinition<BrowserTabEntity> {
    static constexpr std::string_view typeName = "BrowserTabEntity";
    static LocalizedText typeDisplayRepresentation();
    static std::string identifier(const BrowserTabEntity& tab) { return tab.id(); }
    static DisplayRepresentation displayRepresentation(const BrowserTabEntity& tab);
    static const std::vector<EntityProperty<BrowserTabEntity>>& properties();
};

} // namespace navorel
