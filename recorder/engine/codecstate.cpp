/*
 * Keeps a video codec's configuration as raw bytes, both in one file per codec under "Codec Data"
 * in the program folder and in one process-wide held buffer, and lists the installed video
 * compressors by name. LoadCodecState fills the held buffer from the file; ApplyCodecState loads
 * and applies it, or with no file shows the codec's configuration dialog and holds the state it
 * returns; ApplyHeldCodecState applies the buffer without reading a file. A codec name that cannot
 * be a file name gets no path, so saving and loading it return 0.
 */
#include "recorder/engine/codecstate.h"

#include "platform/core/knownfolders.h"
#include "platform/media/categories.h"
#include "platform/media/devenum.h"
#include "recorder/core/trace.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace recorder {

// Only the most recently loaded or configured state is kept; each load or dialog replaces it.
QByteArray& HeldCodecState() {
    static QByteArray held;
    return held;
}

bool codecNameFitsAFileName(const QString& name) {
    // A separator (either kind, as other systems read the name) or a control
    // character would lead out of "Codec Data" or into a folder nobody made.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32)
            return false;
    return true;
}

QString codecStatePath(const QString& name) {
    if (!codecNameFitsAFileName(name))
        return {};
    // A codec named MyCodec is stored as Codec Data/MyCodec.bin.
    return platform::programPath(QStringLiteral("Codec Data/%1.bin").arg(name));
}

int SaveCodecState(const QString& codecName, const QByteArray& state) {
    const QString path = codecStatePath(codecName);
    if (path.isEmpty())
        return 0;
    // Its result is not checked; a missing folder makes the open below fail.
    QDir().mkpath(platform::programPath(QStringLiteral("Codec Data")));
    // A new save replaces the whole file; a failed one leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(state);
    return file.commit() ? 1 : 0;
}

int LoadCodecState(const QString& codecName) {
    const QString path = codecStatePath(codecName);
    if (path.isEmpty())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Even an empty file replaces the held state.
    HeldCodecState() = file.readAll();
    return 1;
}

void ApplyCodecState(platform::media::CompressDialogs& codec, const QString& codecName,
                     std::uintptr_t owner) {
    if (LoadCodecState(codecName)) {
        // A file that exists but is empty applies nothing and shows no dialog.
        if (!HeldCodecState().isEmpty())
            codec.SetState(HeldCodecState());
        return;
    }
    codec.ShowDialog(platform::media::VfwCompressDialog_Config, reinterpret_cast<void*>(owner));
    QByteArray state;
    // The state from the dialog is held and applied but not written to a file here.
    if (platform::media::SUCCEEDED(codec.GetState(state)) && !state.isEmpty()) {
        HeldCodecState() = state;
        codec.SetState(state);
    }
}

void ApplyHeldCodecState(platform::media::CompressDialogs& codec, std::uintptr_t owner) {
    if (!HeldCodecState().isEmpty())
        codec.SetState(HeldCodecState());
    else
        codec.ShowDialog(platform::media::VfwCompressDialog_Config, reinterpret_cast<void*>(owner));
}

QStringList ListVideoCompressors() {
    QStringList names;
    platform::media::DeviceEnumeratorPtr devices;
    const bool created =
        platform::media::SUCCEEDED(platform::media::createSystemDeviceEnum(devices));
    DebugTrace(QStringLiteral("\r\nCoCreateInstance"));
    if (!created || !devices)
        return names;
    std::vector<platform::media::MonikerPtr> monikers;
    const platform::media::HRESULT hr =
        devices->CreateClassEnumerator(platform::media::CLSID_VideoCompressorCategory, monikers);
    DebugTrace(QStringLiteral("\r\npSysDevEnum"));
    // Any status other than S_OK, including S_FALSE for an empty category, gives an empty list.
    if (hr != platform::media::S_OK) {
        DebugTrace(QStringLiteral("\r\nERROR"));
        return names;
    }
    for (const auto& moniker : monikers) {
        platform::media::PropertyBagPtr bag;
        QString name;
        // Entries without a readable friendly name are skipped.
        if (!moniker || platform::media::FAILED(moniker->BindToStorage(bag)) || !bag ||
            platform::media::FAILED(bag->Read(QStringLiteral("FriendlyName"), name)))
            continue;
        DebugTrace(QStringLiteral("\r\n%1 %2").arg(names.size()).arg(name));
        // Names containing either substring are left out.
        if (name.contains(QLatin1String(" DMO")) || name.contains(QLatin1String("MainConcept")))
            continue;
        names << name;
    }
    return names;
}

} // namespace recorder
