/*
 * Builds the HTML support report. standardReporters puts a general-information section, dated from
 * the injected clock, and the system section ahead of the extra reporters given at construction.
 * buildReport gathers one section per reporter, lets each filter rewrite the list in turn, and
 * adds insights as the second section. It then renders a page whose content-security policy blocks
 * scripts and outside loads, with every text passed through htmlEscaped by appendSection.
 */
#include "DiagnosticsReport/LiveDiagnosticsReportBuilder.h"

#include <ctime>

namespace navorel {

namespace {

constexpr std::string_view reportTitle = "Diagnostics Report";
constexpr std::string_view reportFilename = "Diagnostics-Report.html";

class GeneralInformationReporter final : public DiagnosticsReporter {
public:
    explicit GeneralInformationReporter(LiveDiagnosticsReportBuilder::Clock now) : now_(std::move(now)) {}

    // The clock is read on each call, not at construction, so the date is the moment the report is
    // built; gmtime_r gives UTC, and the format fills 20 characters for a four-digit year, well
    // inside the buffer.
    DiagnosticsReportSection report() const override {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now_());
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
        return {"General Information", {{"Date", date}}, {}};
    }

private:
    LiveDiagnosticsReportBuilder::Clock now_;
};

// An empty rows list writes no table and an empty lines list no list, so a section with only a
// title renders just its heading.
void appendSection(std::string& html, const DiagnosticsReportSection& section) {
    html += "<section>\n<h2>" + htmlEscaped(section.title) + "</h2>\n";
    if (!section.rows.empty()) {
        html += "<table>\n";
        for (const auto& [key, value] : section.rows)
            html += "<tr><th>" + htmlEscaped(key) + "</th><td>" + htmlEscaped(value) + "</td></tr>\n";
        html += "</table>\n";
    }
    if (!section.lines.empty()) {
        html += "<ol>\n";
        for (const auto& line : section.lines) html += "<li>" + htmlEscaped(line) + "</li>\n";
        html += "</ol>\n";
    }
    html += "</section>\n";
}

} // namespace

// Works byte by byte: the five markup characters become entities, so the result is safe in element
// text and in either quote style of attribute. For example, "it's & done" becomes "it&#39;s &amp;
// done".
std::string htmlEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default:
            // Control characters other than tab and line breaks are not
            // allowed in HTML text.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
                escaped += "\xEF\xBF\xBD";
            else
                escaped += c;
        }
    }
    return escaped;
}

LiveDiagnosticsReportBuilder::LiveDiagnosticsReportBuilder(DiagnosticsReporters standardReporters, Clock now)
    : extraStandardReporters_(std::move(standardReporters)), now_(std::move(now)) {}

DiagnosticsReporters LiveDiagnosticsReportBuilder::standardReporters() const {
    // Fresh instances are made on each call; both built-in reporters come first and share the
    // builder's clock.
    DiagnosticsReporters reporters{std::make_shared<GeneralInformationReporter>(now_),
                                   std::make_shared<SystemMetadataReporter>()};
    reporters.insert(reporters.end(), extraStandardReporters_.begin(), extraStandardReporters_.end());
    return reporters;
}

std::expected<DiagnosticsReport, DiagnosticsReportBuilderError>
LiveDiagnosticsReportBuilder::buildReport(const DiagnosticsReporters& reporters,
                                          const std::optional<DiagnosticsReportFilters>& filters,
                                          const std::shared_ptr<const SmartInsightsProviding>& smartInsightsProvider) {
    std::vector<DiagnosticsReportSection> sections;
    for (const auto& reporter : reporters) {
        // A null reporter fails the whole build before any filter runs.
        if (!reporter) return std::unexpected(DiagnosticsReportBuilderError{"A report source is missing."});
        sections.push_back(reporter->report());
    }
    if (filters) {
        // Filters run in list order, each seeing the previous one's result; null entries are
        // skipped, and an empty list acts like none.
        for (const auto& filter : *filters)
            if (filter) filter->filter(sections);
    }
    if (smartInsightsProvider) {
        auto findings = smartInsightsProvider->insights(sections);
        if (!findings.empty()) {
            // Insights see the filtered sections and go at index 1, after the first section. With
            // no sections at all they become the only one. No findings means no Insights section.
            const auto at = sections.empty() ? sections.end() : sections.begin() + 1;
            sections.insert(at, DiagnosticsReportSection{"Insights", {}, std::move(findings)});
        }
    }

    std::string html;
    html += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing in a report should ever run or load anything.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
    html += "<title>" + htmlEscaped(reportTitle) + "</title>\n";
    html += "<style>body{font-family:sans-serif;margin:2em}th{text-align:left;padding-right:1em}"
            "li{font-family:monospace;white-space:pre-wrap}</style>\n";
    html += "</head>\n<body>\n<h1>" + htmlEscaped(reportTitle) + "</h1>\n";
    for (const auto& section : sections) appendSection(html, section);
    html += "</body>\n</html>\n";
    return DiagnosticsReport{std::string(reportFilename), std::string(reportTitle), std::move(html)};
}

} // namespace navorel
