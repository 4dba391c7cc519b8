#pragma once

#include "Vestibar/UpdateRelease.h"

#include <string>
#include <string_view>

namespace navorel {

// Every text of the library's views, looked up by key with its English
// default. A value goes in for "%@", so a translation may place it anywhere.
namespace VestibarUITexts {

std::string changelogWhatsNew(std::string_view appName);
std::string changelogVersion(std::string_view appVersion);
std::string changelogAppIcon(std::string_view appName);
std::string changelogMoreReleaseNotes();
std::string changelogMarkReadFailure();
std::string changelogMarkAsRead();
std::string changelogViewFullReleaseNotes();

std::string bannerChecking();
std::string bannerUpToDate(std::string_view time);
std::string bannerInstallable(std::string_view displayVersion);
std::string installUpdate();
std::string failure(UpdateCheckFailure failure);
std::string bannerDisabled();
std::string bannerUnknown();

std::string centerTitle();
std::string centerCheckForUpdates();
std::string centerShowUpdate();
std::string menuInstallVersion(std::string_view displayVersion);
std::string menuChecking();
std::string menuCheckFailed();

} // namespace VestibarUITexts

} // namespace navorel
