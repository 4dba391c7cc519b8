/*
 * Asks the person for a file to save into through Qt's file dialog, shown modally, and answers the
 * chosen path, or nothing when cancelled; the fake records every set of options it is shown and
 * answers whatever answer() last set.
 */
#include "DesktopServices/SavePanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace navorel {

std::optional<std::filesystem::path> LiveSavePanel::run(const SavePanelOptions& options) {
    // Without a Qt application no dialog can be built, so it answers nothing.
    if (QApplication::instance() == nullptr) return std::nullopt;
    QFileDialog dialog(nullptr, QString::fromStdString(options.title), QString::fromStdString(options.directory.string()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, so that the message can sit beneath the file list.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!options.allowedExtensions.empty()) {
        QStringList patterns;
        // Extensions {"html", "txt"} give the filter "*.html *.txt", and a name typed without a
        // suffix gets "html".
        for (const auto& extension : options.allowedExtensions) patterns << "*." + QString::fromStdString(extension);
        dialog.setNameFilter(patterns.join(' '));
        dialog.setDefaultSuffix(QString::fromStdString(options.allowedExtensions.front()));
    }
    dialog.selectFile(QString::fromStdString(options.proposedName));
    if (!options.message.empty()) {
        // The message is dropped when the dialog's layout is not a grid; otherwise it goes in a
        // new bottom row across all columns, as plain text so markup is not interpreted.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(QString::fromStdString(options.message), &dialog);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, -1);
        }
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const auto files = dialog.selectedFiles();
    // An accepted dialog with an empty name still answers nothing.
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return std::filesystem::path(files.front().toStdString());
}

void FakeSavePanel::answer(std::optional<std::filesystem::path> chosen) {
    std::lock_guard lock(mutex_);
    chosen_ = std::move(chosen);
}

std::vector<SavePanelOptions> FakeSavePanel::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::optional<std::filesystem::path> FakeSavePanel::run(const SavePanelOptions& options) {
    std::lock_guard lock(mutex_);
    shown_.push_back(options);
    return chosen_;
}

SavePanelKey::Value SavePanelKey::liveValue() { return std::make_shared<LiveSavePanel>(); }
SavePanelKey::Value SavePanelKey::testValue() { return std::make_shared<FakeSavePanel>(); }

} // namespace navorel
