#pragma once
// The panel's skin: the named pictures, drawn from the vector sources built
// into the program and rendered once at 1x or 2x, so they stay crisp on a
// scaled screen. UI thread only.

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace recorder {

class PanelSkin {
public:
    // Every picture of the skin, by name.
    static QStringList names();
    // One picture at `scale` (1 or 2) times its size in panel pixels; a null
    // image when the name has no source.
    static QImage render(const QString& name, int scale);
    // Its size in panel pixels.
    static QSize pictureSize(const QString& name);
    // The render scale for a device-pixel ratio: 1 up to 1, 2 above.
    static int scaleFor(qreal devicePixelRatio);

    // Renders every picture for `devicePixelRatio`; false when one is missing.
    bool load(qreal devicePixelRatio);
    QPixmap picture(const QString& name) const { return pictures_.value(name); }
    int scale() const { return scale_; }

private:
    QHash<QString, QPixmap> pictures_;
    int scale_ = 1;
};

} // namespace recorder
