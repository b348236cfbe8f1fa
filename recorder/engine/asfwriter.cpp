/*
 * Sets up the writer filter that ends a recording graph: it loads the profile file, creates the
 * writer into the caller's slot, gives it the output file name, adds it to the graph as "Mux",
 * checks the profile and file on a separate writer object and configures the filter from the
 * current profile. The steps run in that order and stop at the first failure, which is traced with
 * its status in hex and returned. The slot holds the created filter from creation on, also when a
 * later step fails. The profile file is deleted only after every step succeeded.
 */
#include "recorder/engine/asfwriter.h"

#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "platform/wmformat/configasfwriter.h"
#include "recorder/core/trace.h"
#include "recorder/engine/wmprofilebuilder.h"

#include <QFile>

namespace recorder {

using platform::media::FAILED;
using platform::media::HRESULT;

namespace {
// The status as unsigned hexadecimal without prefix; a status of -1 gives "ffffffff".
QString hex(HRESULT status) {
    return QString::number(quint32(status), 16);
}
} // namespace

HRESULT setupAsfWriter(WmProfileBuilder& profiles, const QString& outputFileName,
                       platform::media::FilterGraph* graph,
                       platform::media::FilterPtr& writerSlot) {
    // Names longer than 259 characters are cut; the sink and the check writer both get the cut
    // name.
    const QString fileName = outputFileName.left(259);
    // Loaded first, so CurrentProfile is set before the check writer and the configuration read
    // it.
    profiles.loadProfileFile(profiles.profilePath());

    writerSlot = platform::media::FilterRegistry::instance().createByClass(
        platform::wmformat::CLSID_WMAsfWriter);
    if (!writerSlot) {
        const HRESULT status = platform::media::E_NOINTERFACE;
        DebugTrace(
            QStringLiteral("CreateFilter: Failed to create filter!  hr=0x%1\n").arg(hex(status)));
        DebugTrace(
            QStringLiteral("\r\nFailed to create WMAsfWriter filter!  hr=0x%1\n").arg(hex(status)));
        return status;
    }
    const auto sink = writerSlot->query<platform::media::FileSinkFilter>();
    if (!sink) {
        const HRESULT status = platform::media::E_NOINTERFACE;
        DebugTrace(
            QStringLiteral("\r\nFailed to create QI IFileSinkFilter!  hr=0x%1\n").arg(hex(status)));
        return status;
    }
    HRESULT status = sink->SetFileName(fileName);
    if (FAILED(status)) {
        DebugTrace(
            QStringLiteral("\r\nFailed to set target filename!  hr=0x%1\n").arg(hex(status)));
        return status;
    }
    // With no graph the step fails with E_POINTER instead of calling through a null pointer.
    status =
        graph ? graph->AddFilter(writerSlot, QStringLiteral("Mux")) : platform::media::E_POINTER;
    if (FAILED(status)) {
        DebugTrace(
            QStringLiteral("\r\nFailed to add Mux filter to graph!  hr=0x%1\n").arg(hex(status)));
        return status;
    }
    // The profile and the file must be acceptable to a writer of their own.
    platform::wmformat::WmWriter check;
    status = check.SetProfile(profiles.CurrentProfile);
    // The file name is tried only when the profile was accepted; either failure gets the same
    // trace.
    if (!FAILED(status))
        status = check.SetOutputFilename(fileName);
    if (FAILED(status)) {
        DebugTrace(QStringLiteral("\r\nFailed to WMV create writer  hr=0x%1\n").arg(hex(status)));
        return status;
    }
    const auto config = writerSlot->query<platform::wmformat::ConfigAsfWriter>();
    // Used only in the traces; empty when no profile is current.
    const QString profileName = profiles.CurrentProfile ? profiles.CurrentProfile->name : QString();
    if (config) {
        DebugTrace(QStringLiteral("\r\nConfigure filter using profile %1").arg(profileName));
        status = config->ConfigureFilterUsingProfile(profiles.CurrentProfile);
        DebugTrace(QStringLiteral("\r\nConfigured filter using profile %1").arg(profileName));
        if (FAILED(status))
            DebugTrace(QStringLiteral("\r\nFailed to configure filter to use profile!  hr=0x%1\n")
                           .arg(hex(status)));
    } else {
        // A writer without the configuration interface counts as a failed configuration.
        status = platform::media::E_NOINTERFACE;
    }
    if (FAILED(status)) {
        DebugTrace(QStringLiteral("\r\nFailed to set profile!  hr=0x%1\n").arg(hex(status)));
        return status;
    }
    QFile::remove(profiles.profilePath());
    DebugTrace(QStringLiteral("\r\nADD ASF WRITER OK pASFWriter=0x%1")
                   .arg(quintptr(writerSlot.get()), 0, 16));
    return status;
}

} // namespace recorder
