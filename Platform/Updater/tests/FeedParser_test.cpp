/*
 * Tests for parseFeed, compareFeedVersions and isAllowedUpdaterAddress. Feeds are written as RSS
 * text whose items use the nu prefix, then parsed against a fixed installed and system version,
 * and the resulting items or errors are checked. The cases cover every item property, dates beyond
 * the clock's range, documents that must be refused, a foreign namespace, the ordering of
 * versions, and which addresses pass.
 */
#include "Updater/FeedFetcher.h"
#include "Updater/FeedParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace navorel;

namespace {

// Installed version "150" and system version "6.1.0". The system-version and minimum-update
// results in the first test are judged against these two values.
const FeedContext context{"150", "6.1.0"};

// Wraps the given items in an RSS channel that binds the nu prefix to the namespace the parser
// reads. Binding the same prefix to another URI yields no items, as a later test shows.
std::string feedWith(const std::string& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:nu="https://fernquill.com/xmlns/navorel-updates"><channel><title>Navorel</title>)" +
           items + "</channel></rss>";
}

} // namespace

TEST(FeedParser, ReadsEveryPropertyOfAnItem) {
    const auto feed = parseFeed(feedWith(R"(
<item>
  <title>Navorel 2.0</title>
  <pubDate>Sat, 12 Dec 2026 10:00:00 +0100</pubDate>
  <description nu:format="markdown"><![CDATA[* Faster tabs]]></description>
  <link>https://fernquill.com/navorel/releases/2.0</link>
  <enclosure url="https://fernquill.com/download/Navorel-2.0.tar.gz" length="100" type="application/gzip"/>
  <nu:version>200</nu:version>
  <nu:displayVersion>2.0</nu:displayVersion>
  <nu:releaseNotesLink>https://fernquill.com/navorel/notes/2.0</nu:releaseNotesLink>
  <nu:critical/>
  <nu:channel>beta</nu:channel>
  <nu:minimumSystemVersion>5.10</nu:minimumSystemVersion>
  <nu:maximumSystemVersion>6.0</nu:maximumSystemVersion>
  <nu:minimumUpdateVersion>100</nu:minimumUpdateVersion>
</item>
<item><nu:version>210</nu:version><nu:informationOnly/></item>
<item><title>no version: left out</title></item>)"),
                                context);
    ASSERT_TRUE(feed) << feed.error().detail;
    // Three items go in but two come out, because the third has no nu:version and is dropped.
    ASSERT_EQ(feed->items.size(), 2u);
    const auto& item = feed->items[0];
    EXPECT_EQ(item.versionString, "200");
    EXPECT_EQ(item.displayVersionString, "2.0");
    EXPECT_EQ(item.title, "Navorel 2.0");
    ASSERT_TRUE(item.date);
    // The +0100 offset is taken off the 10:00 publication time before it is counted in seconds
    // since 1970.
    EXPECT_EQ(std::chrono::system_clock::to_time_t(*item.date), 1'797'066'000); // 09:00 UTC
    EXPECT_EQ(item.itemDescription, "* Faster tabs");
    EXPECT_EQ(item.itemDescriptionFormat, "markdown");
    EXPECT_EQ(item.infoURL, "https://fernquill.com/navorel/releases/2.0");
    EXPECT_EQ(item.fileURL, "https://fernquill.com/download/Navorel-2.0.tar.gz");
    EXPECT_EQ(item.releaseNotesURL, "https://fernquill.com/navorel/notes/2.0");
    EXPECT_TRUE(item.isCriticalUpdate);
    EXPECT_FALSE(item.isInformationOnlyUpdate);
    EXPECT_EQ(item.channel, "beta");
    // 5.10 is below the system's 6.1.0, and minimumUpdateVersion 100 is below the installed 150,
    // so both checks pass.
    EXPECT_TRUE(item.minimumOperatingSystemVersionIsOK);
    EXPECT_FALSE(item.maximumOperatingSystemVersionIsOK); // 6.1.0 is past 6.0
    EXPECT_TRUE(item.minimumUpdateVersionIsOK);

    const auto& bare = feed->items[1];
    // Without nu:displayVersion, the display version falls back to the version string.
    EXPECT_EQ(bare.displayVersionString, "210");
    EXPECT_TRUE(bare.isInformationOnlyUpdate);
    EXPECT_FALSE(bare.itemDescription);
    EXPECT_FALSE(bare.date);
    EXPECT_FALSE(bare.fileURL);
}

// The clock holds 1678 to 2262 only: a date outside it must not wrap
// around into another century, and the release stays offered without it.
TEST(FeedParser, ADateTheClockCannotHoldLeavesTheReleaseWithoutADate) {
    // Each case pairs a date text with its expected seconds, or with nullopt where the parser must
    // drop the date. The last two lie just inside the range and must convert exactly, one of them
    // to a negative count.
    struct Case {
        const char* date;
        std::optional<std::int64_t> secondsSince1970;
    };
    const Case cases[] = {
        {"Mon, 01 Jan 0001 00:00:00 +0000", std::nullopt},
        {"Fri, 31 Dec 9999 23:59:59 +0000", std::nullopt},
        {"Sat, 01 Jan 1600 00:00:00 +0000", std::nullopt},
        {"Mon, 01 Jan 2300 00:00:00 +0000", std::nullopt},
        {"Fri, 01 Jan 1700 00:00:00 +0000", -8'520'336'000},
        {"Tue, 31 Dec 2261 23:59:59 +0000", 9'214'646'399},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const auto feed = parseFeed(feedWith(std::string("<item><nu:version>200</nu:version><pubDate>") + c.date +
                                             "</pubDate></item>"),
                                    context);
        // The feed parses and the item is kept in every case. Only its date may be missing.
        ASSERT_TRUE(feed) << feed.error().detail;
        ASSERT_EQ(feed->items.size(), 1u);
        const auto& date = feed->items[0].date;
        ASSERT_EQ(date.has_value(), c.secondsSince1970.has_value());
        if (date) {
            EXPECT_EQ(std::chrono::system_clock::to_time_t(*date), *c.secondsSince1970);
        }
    }
}

TEST(FeedParser, RefusesWhatIsNotAPlainRSSFeed) {
    // Each document must fail as malformedFeed rather than give a partial feed: an internal
    // document type declaring an entity, XML cut short, a root other than rss, and empty input.
    const std::pair<const char*, std::string> refused[] = {
        {"a document type with an entity",
         R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY big "xxxxxxxx">]><rss><channel><item>&big;</item></channel></rss>)"},
        {"cut short", "<rss><channel><item><title>2.0"},
        {"not RSS", "<feed><entry/></feed>"},
        {"empty", ""},
    };
    for (const auto& [name, xml] : refused) {
        SCOPED_TRACE(name);
        const auto feed = parseFeed(xml, context);
        ASSERT_FALSE(feed);
        EXPECT_EQ(feed.error().kind, UpdaterError::Kind::malformedFeed);
    }
}

TEST(FeedParser, ItemsOfAnotherNamespaceHaveNoVersion) {
    // Here nu is bound to a different URI, so nu:version is not recognised and the item, left
    // without a version, is dropped.
    const auto feed = parseFeed(R"(<rss xmlns:nu="https://example.com/other"><channel><item><nu:version>2</nu:version></item></channel></rss>)",
                                context);
    ASSERT_TRUE(feed);
    EXPECT_TRUE(feed->items.empty());
}

TEST(FeedParser, VersionsCompareRunByRun) {
    // Runs of digits compare as numbers, so 1.10 beats 1.9 and 6.01.0 equals 6.1.0. A missing run
    // orders lower, so 2.0 comes before 2.0.1. Letter runs compare as text, so 2.0b beats 2.0a.
    // Results are -1, 0 or 1.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1.10", "1.9", 1}, {"2.0", "2.0", 0}, {"2.0", "2.0.1", -1}, {"6.1.0", "6.01.0", 0}, {"2.0b", "2.0a", 1},
    };
    for (const auto& [a, b, order] : cases) EXPECT_EQ(compareFeedVersions(a, b), order) << a << " vs " << b;
}

TEST(FeedAddress, OnlyHttpsOrALoopbackServer) {
    const std::pair<const char*, bool> cases[] = {
        {"https://fernquill.com/navorel/updates.xml", true},
        {"http://127.0.0.1:8080/updates.xml", true},
        {"http://localhost/updates.xml", true},
        {"http://[::1]:9000/updates.xml", true},
        {"http://fernquill.com/updates.xml", false},
        {"http://127.0.0.1.example.com/updates.xml", false},
        {"file:///etc/passwd", false},
        {"ftp://fernquill.com/updates.xml", false},
        {"not an address", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(isAllowedUpdaterAddress(url), allowed) << url;
}
