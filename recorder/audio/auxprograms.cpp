#include "recorder/audio/auxprograms.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "platform/core/pumpwait.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"

namespace recorder {

void startSilenceProgram() {
    if (!facts().IsVistaOrLater || settings().Spekto == 0)
        return;
    const OutsideProgram& silence = outsideProgram(OutsideProgramId::Silence);
    const QString title =
        QString::fromLatin1(silence.title.data(), qsizetype(silence.title.size()));
    if (platform::findWindow(title))
        return;
    platform::startProgram(QString::fromLatin1(silence.file.data(), qsizetype(silence.file.size())),
                           {}, platform::ShowCommand::Hidden);
    for (int look = 0; look < 20; ++look) {
        platform::pumpWait(1000);
        if (platform::findWindow(title))
            return;
    }
    platform::messageBox(QStringLiteral("File Hushel.exe could not be found or open"));
}

} // namespace recorder
