#pragma once

// A small set of option enumerations, entities and one action shaped like the
// product's own, to exercise the framework.

#include "Intents/ActionRegistry.h"
#include "Intents/AppIntent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace navorel::sample {

enum class Selection { front, specific };

// A picked browser-like target, found again from its identifier; a class
// with accessors and no default constructor.
class Target {
public:
    Target(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}
    const std::string& id() const { return id_; }
    void setId(std::string_view id) { id_ = id; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    friend bool operator==(const Target&, const Target&) = default;

private:
    std::string id_;
    std::string name_;
};

// A transient record handed out by an action and back in by the workflow.
struct Tab {
    Target target{"", ""};
    std::string title;
    std::optional<std::string> note;
    std::vector<std::string> tags;
    std::string fullID;
    friend bool operator==(const Tab&, const Tab&) = default;
};

Target frontmostTarget();
std::vector<Target> knownTargets();

class TargetsProvider final : public DynamicOptionsProvider<Target> {
public:
    IntentItemCollection<Target> results() const override;
    std::optional<Target> defaultResult() const override { return frontmostTarget(); }
};

class TargetQuery final : public EntityQuery<Target> {
public:
    std::vector<Target> entitiesFor(const std::vector<std::string>& identifiers) const override;
};

void registerSampleActions(ActionRegistry& registry);

} // namespace navorel::sample

namespace navorel {

template <>
struct AppEnumDefinition<sample::Selection> {
    static constexpr std::string_view typeName = "SampleSelection";
    static LocalizedText typeDisplayRepresentation() {
        return {"appEnum.SampleSelection.typeDisplayRepresentation", "Target tab type"};
    }
    static const std::vector<AppEnumCase<sample::Selection>>& allCases() {
        static const std::vector<AppEnumCase<sample::Selection>> cases{
            {sample::Selection::front, "front",
             {{"appEnum.SampleSelection.caseDisplayRepresentation.front", "active tab of frontmost window"}}},
            {sample::Selection::specific, "specific",
             {{"appEnum.SampleSelection.caseDisplayRepresentation.specific", "specific tab"}}},
        };
        return cases;
    }
};

template <>
struct AppEntityDefinition<sample::Target> {
    static constexpr std::string_view typeName = "SampleTarget";
    static LocalizedText typeDisplayRepresentation() { return {"entity.SampleTarget.typeDisplayRepresentation", "Interaction Target"}; }
    static std::string identifier(const sample::Target& target) { return target.id(); }
    static DisplayRepresentation displayRepresentation(const sample::Target& target) {
        if (target.id() == ".focussed") return {{"entity.SampleTarget.query.item.frontmost", "frontmost browser"}};
        return {LocalizedText::verbatim(target.name())};
    }
    static const std::vector<EntityProperty<sample::Target>>& properties() {
        static const std::vector<EntityProperty<sample::Target>> list{
            entityProperty<sample::Target>("id", &sample::Target::id, &sample::Target::setId),
            entityProperty<sample::Target>("name", &sample::Target::name, &sample::Target::setName),
        };
        return list;
    }
    static sample::Target emptyValue() { return {"", ""}; }
    static std::shared_ptr<const EntityQuery<sample::Target>> defaultQuery() { return std::make_shared<sample::TargetQuery>(); }
};

template <>
struct AppEntityDefinition<sample::Tab> {
    static constexpr std::string_view typeName = "SampleTab";
    static LocalizedText typeDisplayRepresentation() { return {"entity.SampleTab.typeDisplayRepresentation", "Browser Tab"}; }
    static std::string identifier(const sample::Tab& tab) { return tab.fullID.substr(tab.fullID.find(':') + 1); }
    static DisplayRepresentation displayRepresentation(const sample::Tab& tab) {
        return {{"entity.browser.displayTitle", "%@ [%@]", "", {tab.title, tab.target.name()}}};
    }
    static const std::vector<EntityProperty<sample::Tab>>& properties() {
        static const std::vector<EntityProperty<sample::Tab>> list{
            entityProperty("target", &sample::Tab::target, LocalizedText{"entity.SampleTab.property.target", "Browser"}),
            entityProperty("title", &sample::Tab::title, LocalizedText{"entity.SampleTab.property.title", "Page Title"}),
            entityProperty("note", &sample::Tab::note, LocalizedText{"entity.SampleTab.property.note", "Note"}),
            entityProperty("tags", &sample::Tab::tags, LocalizedText{"entity.SampleTab.property.tags", "Tags"}),
            entityProperty("fullID", &sample::Tab::fullID, LocalizedText{"entity.SampleTab.property.fullID", "Internal ID"}),
        };
        return list;
    }
};

} // namespace navorel

namespace navorel::sample {

class SampleAction final : public AppIntent {
public:
    static constexpr std::string_view typeName = "Sample_CloseTab";

    Parameter<Target> target{{
        .name = "target",
        .title = {"intent.general.parameter.target.title", "Browser"},
        .requestValueDialog = LocalizedText{"requestValueDialog.target", "Please specify the browser to use"},
        .optionsProvider = std::make_shared<TargetsProvider>(),
    }};
    Parameter<Selection> selection{{
        .name = "selection",
        .title = {"intent.general.parameter.selection.title", "Target tab"},
        .description = LocalizedText{"intent.general.parameter.selection.description", "Which tab to work with."},
        .defaultValue = Selection::front,
    }};
    Parameter<std::optional<Tab>> tab{{
        .name = "tab",
        .title = {"intent.general.parameter.tab.title", "Specific browser tab"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.tab.requestValueDialog", "Please provide the target tab"},
    }};
    Parameter<std::string> note{{
        .name = "note",
        .title = {"intent.Sample.parameter.note.title", "Note"},
        .requestValueDialog = LocalizedText{"intent.Sample.parameter.note.requestValueDialog", "What is the note?"},
        .inputOptions = InputOptions{.keyboardType = KeyboardType::asciiCapable,
                                     .capitalizationType = CapitalizationType::none,
                                     .multiline = false},
    }};
    Parameter<std::int64_t> count{{.name = "count", .title = {"intent.Sample.parameter.count.title", "Count"}, .defaultValue = 1}};
    Parameter<std::optional<IntentFile>> dictionary{{
        .name = "dictionary",
        .title = {"intent.Sample.parameter.dictionary.title", "Dictionary"},
        .supportedTypeIdentifiers = {"public.json"},
    }};

    LocalizedText title() const override { return {"intent.Sample.title", "Close Sample Tab"}; }
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&target, &selection, &tab, &note, &count, &dictionary}; }
    std::expected<IntentResult, IntentError> perform() override;
};

} // namespace navorel::sample
