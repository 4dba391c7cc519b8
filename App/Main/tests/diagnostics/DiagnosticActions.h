/*
 * Declares the diagnostic actions built into test builds, and the Peer entity that one of them
 * takes. Each action is an AppIntent with a typeName, a localized title, a parameter summary and a
 * parameters() list of pointers to its own Parameter members. Each perform is defined in
 * DiagnosticActions.cpp. Peer becomes an entity through the AppEntityDefinition specialisation,
 * whose default query turns identifiers into peers with PeerQuery. PickPeer's choices come from
 * PeersProvider.
 */
#pragma once

// Actions that exist only in test builds of the application and the front
// end, to drive the run path end to end.

#include "Intents/ActionRegistry.h"

#include <cstdint>
#include <string>

namespace navorel::diagnostics {

// An entity value: id is its identifier and name is its displayed text.
struct Peer {
    std::string id;
    std::string name;
};

// Supplies the sectioned choices for PickPeer's peer parameter and the preselected value, alpha.
class PeersProvider final : public DynamicOptionsProvider<Peer> {
public:
    IntentItemCollection<Peer> results() const override;
    std::optional<Peer> defaultResult() const override;
};

// Turns identifiers passed back to the application into peers from the fixed list.
class PeerQuery final : public EntityQuery<Peer> {
public:
    std::vector<Peer> entitiesFor(const std::vector<std::string>& identifiers) const override;
};

} // namespace navorel::diagnostics

namespace navorel {

template <>
struct AppEntityDefinition<diagnostics::Peer> {
    // The type name under which peers are known; their identifier strings are Peer::id, such as
    // "49".
    static constexpr std::string_view typeName = "DiagnosticPeer";
    static LocalizedText typeDisplayRepresentation() { return {"entity.DiagnosticPeer.typeDisplayRepresentation", "Peer"}; }
    static std::string identifier(const diagnostics::Peer& peer) { return peer.id; }
    // The name is shown as it stands, without translation.
    static DisplayRepresentation displayRepresentation(const diagnostics::Peer& peer) { return {LocalizedText::verbatim(peer.name)}; }
    static const std::vector<EntityProperty<diagnostics::Peer>>& properties() {
        // Built once on the first call. id travels without a title, while name carries a localized
        // one.
        static const std::vector<EntityProperty<diagnostics::Peer>> list{
            entityProperty("id", &diagnostics::Peer::id),
            entityProperty("name", &diagnostics::Peer::name, LocalizedText{"entity.DiagnosticPeer.property.name", "Name"}),
        };
        return list;
    }
    static std::shared_ptr<const EntityQuery<diagnostics::Peer>> defaultQuery() {
        // Makes a new query object on each call; it holds no state, so any instance gives the same
        // answers.
        return std::make_shared<diagnostics::PeerQuery>();
    }
};

} // namespace navorel

namespace navorel::diagnostics {

// Echoes its text; fails or asks for a value when told to.
class Echo final : public AppIntent {
public:
    // The name under which the registry knows this action; each action below has its own.
    static constexpr std::string_view typeName = "NavorelTest_Echo";

    // Has no default. Blank text makes perform answer with this parameter's needs-value error, and
    // the parameter declares the question "What should be echoed?".
    Parameter<std::string> text{{
        .name = "text",
        .title = {"intent.NavorelTest_Echo.parameter.text.title", "Text"},
        .requestValueDialog = LocalizedText{"intent.NavorelTest_Echo.parameter.text.requestValueDialog", "What should be echoed?"},
    }};
    // Defaults to one copy; zero or a negative value leaves only the attachment, if any, in the
    // echo.
    Parameter<std::int64_t> repetitions{{
        .name = "repetitions",
        .title = {"intent.NavorelTest_Echo.parameter.repetitions.title", "Repetitions"},
        .defaultValue = 1,
    }};
    // When true, perform returns a DiagnosticError after arming the shutdown, so a test can watch
    // the failure path.
    Parameter<bool> fails{{
        .name = "fails",
        .title = {"intent.NavorelTest_Echo.parameter.fails.title", "Fail"},
        .defaultValue = false,
    }};
    // Echoed after the text when given.
    Parameter<std::optional<IntentFile>> attachment{{
        .name = "attachment",
        .title = {"intent.NavorelTest_Echo.parameter.attachment.title", "Attachment"},
        .supportedTypeIdentifiers = {"public.json"},
    }};

    LocalizedText title() const override { return {"intent.NavorelTest_Echo.title", "Echo"}; }
    ParameterSummary parameterSummary() const override {
        // Only text goes into the sentence "Echo ${text}"; the other three parameters are passed
        // in the second list.
        return ParameterSummary::sentence("intent.NavorelTest_Echo.parameterSummary ", "Echo ${text}", {&text},
                                          {&repetitions, &fails, &attachment});
    }
    // Lists text, repetitions, fails and attachment, in that order.
    std::vector<ParameterBase*> parameters() override { return {&text, &repetitions, &fails, &attachment}; }
    std::expected<IntentResult, IntentError> perform() override;
};

// Answers the serving process's id.
class ProcessInfo final : public AppIntent {
public:
    static constexpr std::string_view typeName = "NavorelTest_ProcessInfo";
    LocalizedText title() const override { return {"intent.NavorelTest_ProcessInfo.title", "Process Info"}; }
    ParameterSummary parameterSummary() const override {
        return ParameterSummary::sentence("intent.NavorelTest_ProcessInfo.parameterSummary ", "Process info");
    }
    // Takes no parameters; the answer is the process identifier as a 64-bit integer.
    std::vector<ParameterBase*> parameters() override { return {}; }
    std::expected<IntentResult, IntentError> perform() override;
};

// Answers whether the process's delayed shutdown is requested after this
// action's own arming: true while the application is hidden.
class ShutdownState final : public AppIntent {
public:
    static constexpr std::string_view typeName = "NavorelTest_ShutdownState";
    LocalizedText title() const override { return {"intent.NavorelTest_ShutdownState.title", "Shutdown State"}; }
    ParameterSummary parameterSummary() const override {
        return ParameterSummary::sentence("intent.NavorelTest_ShutdownState.parameterSummary ", "Shutdown state");
    }
    // Takes no parameters; the answer is a boolean read on the main executor.
    std::vector<ParameterBase*> parameters() override { return {}; }
    std::expected<IntentResult, IntentError> perform() override;
};

// Runs until the file it names exists (a minute at most), after creating
// "<path>.running": an action that lasts as long as a test wants.
class WaitForFile final : public AppIntent {
public:
    static constexpr std::string_view typeName = "NavorelTest_WaitForFile";

    // Has no default. perform turns the string into a filesystem path and also creates the sibling
    // file with ".running" appended.
    Parameter<std::string> path{{
        .name = "path",
        .title = {"intent.NavorelTest_WaitForFile.parameter.path.title", "Path"},
    }};

    LocalizedText title() const override { return {"intent.NavorelTest_WaitForFile.title", "Wait For File"}; }
    ParameterSummary parameterSummary() const override {
        // The path is the sentence's only parameter.
        return ParameterSummary::sentence("intent.NavorelTest_WaitForFile.parameterSummary ", "Wait for ${path}", {&path});
    }
    std::vector<ParameterBase*> parameters() override { return {&path}; }
    std::expected<IntentResult, IntentError> perform() override;
};

// Hands back the peer it was given.
class PickPeer final : public AppIntent {
public:
    static constexpr std::string_view typeName = "NavorelTest_PickPeer";

    // Each PickPeer gets its own PeersProvider, which holds no state.
    Parameter<Peer> peer{{
        .name = "peer",
        .title = {"intent.NavorelTest_PickPeer.parameter.peer.title", "Peer"},
        .optionsProvider = std::make_shared<PeersProvider>(),
    }};

    LocalizedText title() const override { return {"intent.NavorelTest_PickPeer.title", "Pick Peer"}; }
    ParameterSummary parameterSummary() const override {
        return ParameterSummary::sentence("intent.NavorelTest_PickPeer.parameterSummary ", "Pick ${peer}", {&peer});
    }
    // The single peer parameter; perform hands its value back unchanged.
    std::vector<ParameterBase*> parameters() override { return {&peer}; }
    std::expected<IntentResult, IntentError> perform() override;
};

// Adds Echo, ProcessInfo, ShutdownState, WaitForFile and PickPeer to the given registry.
void registerDiagnosticActions(ActionRegistry& registry);

} // namespace navorel::diagnostics
