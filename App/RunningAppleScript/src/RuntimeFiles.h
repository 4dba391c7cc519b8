#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace navorel {

// The shortest decimal text that reads back as the same number, always with
// a decimal point and a digit after it ("757382400.5", "757382400.0").
std::string runtimeFilesBasenameText(double seconds);

// Names that one run holds in the folder: a base name and the files it
// created for it (empty until written).
struct RuntimeFilesClaim {
    std::string basename;
    std::vector<std::filesystem::path> files;
};

// Creates an empty file for each extension under one base name, each
// exclusively, so that no other run, in this process or another, can hold
// the same name. The preferred base name is used when every one of its files
// is free; otherwise "<preferred>-2", "<preferred>-3" and so on.
std::expected<RuntimeFilesClaim, std::error_code> claimRuntimeFiles(const std::filesystem::path& folder,
                                                                    std::string_view preferredBasename,
                                                                    const std::vector<std::string>& extensions);

// Creates one more file exclusively; fails when the name is taken.
std::error_code claimRuntimeFile(const std::filesystem::path& file);

// Replaces the file's contents in one step: the text goes into a side file in
// the same folder, which is then moved over the file.
std::error_code writeFileAtomically(const std::filesystem::path& file, std::string_view text);

} // namespace navorel
