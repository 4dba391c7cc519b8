#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace navorel {

// One titled section of a diagnostics report: key-value rows, then lines of
// text. Everything in it is plain text; the builder escapes it for HTML.
struct DiagnosticsReportSection {
    std::string title;
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> lines;

    friend bool operator==(const DiagnosticsReportSection&, const DiagnosticsReportSection&) = default;
};

// A source of one section of the report.
class DiagnosticsReporter {
public:
    virtual ~DiagnosticsReporter() = default;
    virtual DiagnosticsReportSection report() const = 0;
};

// Rewrites the report's content before it is written.
class DiagnosticsReportFilter {
public:
    virtual ~DiagnosticsReportFilter() = default;
    virtual void filter(std::vector<DiagnosticsReportSection>& sections) const = 0;
};

// Contributes findings to the report's insights section.
class SmartInsightsProviding {
public:
    virtual ~SmartInsightsProviding() = default;
    virtual std::vector<std::string> insights(const std::vector<DiagnosticsReportSection>& sections) const = 0;
};

struct DiagnosticsReport {
    std::string filename;
    std::string title;
    // The HTML document as UTF-8 bytes.
    std::string html;
};

struct DiagnosticsReportBuilderError {
    std::string description;

    friend bool operator==(const DiagnosticsReportBuilderError&, const DiagnosticsReportBuilderError&) = default;
};

inline std::string localizedDescription(const DiagnosticsReportBuilderError& error) { return error.description; }

using DiagnosticsReporters = std::vector<std::shared_ptr<const DiagnosticsReporter>>;
using DiagnosticsReportFilters = std::vector<std::shared_ptr<const DiagnosticsReportFilter>>;

// Builds the HTML support report from its sections.
class DiagnosticsReportBuilder {
public:
    virtual ~DiagnosticsReportBuilder() = default;

    // The builder's own sections (general information, application and
    // system metadata, the log), which callers place ahead of theirs.
    virtual DiagnosticsReporters standardReporters() const = 0;

    virtual std::expected<DiagnosticsReport, DiagnosticsReportBuilderError>
    buildReport(const DiagnosticsReporters& reporters, const std::optional<DiagnosticsReportFilters>& filters,
                const std::shared_ptr<const SmartInsightsProviding>& smartInsightsProvider) = 0;
};

} // namespace navorel
