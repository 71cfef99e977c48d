#pragma once
// Upload: the controller returns the program image it keeps, with the project image at its
// end (compiler/ProjectImage writes it); the reader checks the upload password and rebuilds
// a new project from the image's rows. Every length read from the controller is bounded, and
// a malformed reply leaves the open project as it was.

#include "core/Language.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace platform {
class Prompts;
class Settings;
}

namespace plc {

class PlcActions;

inline constexpr quint32 kMaxUploadBytes = 16u * 1024u * 1024u;
inline constexpr const char* kNoUploadMarker = "NOUPLOAD1 ";

struct ImageElement {
    quint16 KId = 0, KTipID = 0, Kx = 0, Ky = 0, layer = 0, KnetNo = 0;
};
struct ImageParameter {
    quint16 kind = 0, KeyKontId = 0, KeyprmtId = 0;
    quint32 value = 0;
    quint16 Oprid = 0;
};
struct ProjectImageData {
    QString password;              // 10 characters, the low byte of each code
    quint16 L = 0, P = 0, N = 0, NetBoy = 0;
    std::array<quint16, 17> modules{};
    QList<ImageElement> elements;
    QList<ImageParameter> parameters;   // kinds 0 and 1 only
    bool marker() const { return password == QLatin1String(kNoUploadMarker); }
};

// The project image at the end of an upload reply: from the last trailer (CD AB ?? ?? BE AF)
// back by its length; a reply that ends with the CRC of the bytes before it (a newer-family
// image) is searched without that word. nullopt without a trailer or when the length runs
// before the start.
std::optional<QByteArray> projectImageOf(const QByteArray& reply);
// The fields of a project image; nullopt when a count runs past the bytes.
std::optional<ProjectImageData> readProjectImage(const QByteArray& image);
// A real constant as the upload writes it back: "0.000" when that reads back to the same
// float32, otherwise the shortest plain decimal that does.
QString realText(float value);
// The typed upload password as the image holds it: each character's low byte, padded with
// blanks to 10 (a longer answer stays as typed).
QString uploadPasswordText(const QString& typed);

// Writes the image's rows into the freshly created project `project`: rack, subprograms,
// elements and the parameter rows of elements the image holds.
void restoreProject(db::Database& project, db::Database& catalogue, const ProjectImageData& data,
                    const QString& password);

// The main window's side of the upload.
struct UploadHost {
    std::function<int()> asksave;          // 0: Cancel
    std::function<bool()> newProject;      // YeniProjeYap
    std::function<void()> reload;          // Sistem_Kapat, the working copy again, projeyukle
    std::function<db::Database()> project; // the working copy
    std::function<db::Database()> catalogue;
    std::function<void(bool busy)> busyCursor;
};

class Upload {
public:
    Upload(PlcActions& plc, const core::Language& language, platform::Prompts& prompts, int waitMs);

    UploadHost host;
    QString UploadSifre;   // the typed password

    // The exchange on the logged-in command channel, then the reader.
    void prgupload();
    // Rebuilds a project from `image`; true when one was made.
    bool uploadimajoku(const QByteArray& image);
    // The reply of "upload" to its project image (a message when there is none).
    bool readReply(const QByteArray& reply);

private:
    QString text(int id) const;

    PlcActions& plc_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    int waitMs_;
};

} // namespace plc
