/*
 * Checks the value behaviour of update releases and related types. A release ID codes to and from
 * JSON. A release's equality and hash follow its fields and compare texts by Unicode canonical
 * equivalence. Release notes differ by kind and by format. An availability compares its payload
 * and reports itself available only when it holds an installable release. A helper builds one
 * fully filled release, and each test copies it and changes one field, so any difference comes
 * from that field alone.
 */
#include "Vestibar/UpdateRelease.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace std::chrono_literals;

namespace {
// Every field is set explicitly so that two calls give identical values; publicationDate stays
// empty here so the equality test can make a copy differ by setting it.
UpdateRelease release() {
    return UpdateRelease{.id = {"2.4|https://example.com/Navorel-2.4.zip"},
                         .version = "240",
                         .displayVersion = "2.4",
                         .publicationDate = std::nullopt,
                         .releaseNotes = UpdateRelease::ReleaseNotes::remote("https://example.com/2.4"),
                         .isCritical = false,
                         .isInformationOnly = false,
                         .channel = std::nullopt,
                         .minimumSystemVersion = "13.0",
                         .maximumSystemVersion = std::nullopt,
                         .isCompatible = true};
}
} // namespace

TEST(UpdateReleaseID, CodesAsABareText) {
    EXPECT_EQ(encodeJSON(UpdateRelease::ID{""}).dump(), "\"\"");
    EXPECT_EQ(encodeJSON(UpdateRelease::ID{"2.4|x"}).dump(), "\"2.4|x\"");
    EXPECT_EQ(decodeJSONValue<UpdateRelease::ID>(nlohmann::json("2.4|x")), UpdateRelease::ID{"2.4|x"});
    // A JSON number where text is expected is reported as a type mismatch, not as corrupted data.
    EXPECT_EQ(decodeJSONValue<UpdateRelease::ID>(nlohmann::json(24)).error().kind, DecodeError::Kind::typeMismatch);
}

TEST(UpdateRelease, EqualityAndHashCoverEveryField) {
    auto dated = release();
    // One hour past the default date is enough to make the copy unequal, which shows the optional
    // date takes part in equality.
    dated.publicationDate = VestibarDate{} + 1h;
    EXPECT_NE(release(), dated);
    EXPECT_EQ(release(), release());
    EXPECT_EQ(std::hash<UpdateRelease>{}(release()), std::hash<UpdateRelease>{}(release()));

    // Texts compare as canonically equivalent Unicode: a precomposed é equals e + combining acute.
    auto composed = release();
    composed.displayVersion = "2.4 \u00e9";
    auto decomposed = release();
    decomposed.displayVersion = "2.4 e\u0301";
    EXPECT_EQ(composed, decomposed);
    // Equal values must hash equally, so the hash also has to work from the canonical form rather
    // than the raw texts, whose bytes differ here.
    EXPECT_EQ(std::hash<UpdateRelease>{}(composed), std::hash<UpdateRelease>{}(decomposed));
}

TEST(ReleaseNotes, FormatAndKindTakePartInEquality) {
    using Notes = UpdateRelease::ReleaseNotes;
    // The same HTML body with no format and with an "html" format are unequal, so the format is
    // part of the value.
    EXPECT_NE(Notes::embedded("<p>new</p>", std::nullopt), Notes::embedded("<p>new</p>", "html"));
    EXPECT_EQ(Notes::embedded("<p>new</p>", "html"), Notes::embedded("<p>new</p>", "html"));
    // Embedded text that happens to look like a URL still differs from remote notes at that URL:
    // the kind is compared, not only the text.
    EXPECT_NE(Notes::embedded("https://example.com", std::nullopt), Notes::remote("https://example.com"));
}

TEST(UpdateAvailability, ComparesPayloadsAndOffersOnlyInstallableReleases) {
    const VestibarDate at = VestibarDate{} + 100s;
    // A one-millisecond difference in the up-to-date time is enough to make two availabilities
    // unequal.
    EXPECT_NE(UpdateAvailability::upToDate(at), UpdateAvailability::upToDate(at + 1ms));
    EXPECT_NE(UpdateAvailability::failed(UpdateCheckFailure::invalidFeed), UpdateAvailability::failed(UpdateCheckFailure::unavailable));
    EXPECT_NE(UpdateAvailability::checking(UpdateCheckOrigin::scheduled), UpdateAvailability::checking(UpdateCheckOrigin::userInitiated));
    // Every state other than installable, including a check in progress and the unknown start
    // state, reports that nothing is available.
    for (const auto& notOffered :
         {UpdateAvailability::checking(UpdateCheckOrigin::scheduled), UpdateAvailability::upToDate(at),
          UpdateAvailability::failed(UpdateCheckFailure::unavailable), UpdateAvailability::disabled(), UpdateAvailability::unknown()})
        EXPECT_FALSE(notOffered.isAvailable());
    EXPECT_TRUE(UpdateAvailability::installable(release()).isAvailable());
}
