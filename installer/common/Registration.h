#pragma once
// What setup registers and uninstall removes: the uninstall entry of the registry stand-in
// and the project-file type.

#include <QString>

namespace installer {

inline const QString kUninstallKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TaloSoft");
inline const QString kDisplayName = QStringLiteral("TaloSoft Editor program");
inline constexpr int kRightsNoticePhrase = 23; // the maker's rights notice among the package's phrases
inline constexpr int kMakerNamePhrase = 24;    // the maker's short name

// The .vrp association in its desktop form.
struct ProjectFileType {
    static QString extension() { return QStringLiteral("vrp"); }
    static QString mimeType() { return QStringLiteral("application/x-talosoft-project"); }
    static QString opener() { return QStringLiteral("talosoft.desktop"); }
    static QString packageName() { return QStringLiteral("talosoft-vrp"); }
};

} // namespace installer
