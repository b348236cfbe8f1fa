#pragma once
// Where the still-picture source "ZovOve" takes its picture from and where it
// writes it. The filter gets no settings through the graph: the program
// installs a provider that reads them from its own settings when a still
// filter is made. Main thread.

#include <QRect>
#include <QString>

#include <functional>

namespace platform::media {

struct StillPictureJob {
    QRect area;     // screen rectangle; empty: the whole screen
    QString folder; // the picture is written here as "Still <date time>.bmp"
};

void setStillPictureProvider(std::function<StillPictureJob()> provider);
StillPictureJob currentStillPictureJob();

} // namespace platform::media
