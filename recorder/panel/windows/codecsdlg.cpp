/*
 * Lets the user pick a video codec from the installed compressors, or type its name, and then
 * either open that codec's own configuration dialog and keep its state or accept the name as the
 * recording codec. Picking a row copies its text into the line edit, so the buttons read the name
 * only through codecText(). Configure puts the named codec into a filter graph, which is made on
 * first use, only while the codec's dialog shows, and takes it out again afterwards. OK writes the
 * name and a protocol number into the record settings, saves, and then runs the afterOk callback.
 */
#include "recorder/panel/windows/codecsdlg.h"

#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "platform/media/categories.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/codecstate.h"
#include "recorder/engine/graphtoolkit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {

namespace {

// Cap on codec name length, used both as the edit's maximum length and when codecText() reads the
// edit.
constexpr int kNameMax = 99;

// Case-insensitive prefix search starting after the first entry, wrapping round.
int findPrefix(const QStringList& names, const QString& prefix) {
    // Index 0 is tested last, because k runs from 1 to n and k % n turns the final k back into 0.
    // With names {"A1", "A2", "B"} and prefix "a", the result is 1, not 0. With an empty list the
    // loop never runs and the result is -1.
    const int n = int(names.size());
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (names[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace

CodecsDlg::CodecsDlg(QWidget* parent, std::function<void()> afterOk)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), afterOk_(std::move(afterOk)) {
    setWindowTitle(QStringLiteral("Pellora Video - Installed Codecs"));
    // Any codec state held from an earlier Configure is dropped as soon as the dialog opens.
    HeldCodecState().clear();
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Video codecs"), this);
    auto* groupLayout = new QVBoxLayout(group);
    edit_ = new QLineEdit(group);
    edit_->setMaxLength(kNameMax);
    list_ = new QListWidget(group);
    groupLayout->addWidget(edit_);
    groupLayout->addWidget(list_);
    note_ = new QLabel(
        QStringLiteral("The video codecs below are installed in your computer by different "
                       "applications and may or may not work with Pellora Video Capture. Click "
                       "Tested Codecs first."),
        group);
    note_->setWordWrap(true);
    groupLayout->addWidget(note_);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* configureButton = new QPushButton(QStringLiteral("Configure"), this);
    auto* testedButton = new QPushButton(QStringLiteral("Tested Codecs"), this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addWidget(configureButton);
    buttons->addWidget(testedButton);
    buttons->addStretch();
    buttons->addWidget(box);
    layout->addLayout(buttons);
    connect(configureButton, &QPushButton::clicked, this, &CodecsDlg::configure);
    connect(testedButton, &QPushButton::clicked, this, &CodecsDlg::openTestedCodecs);
    connect(box, &QDialogButtonBox::accepted, this, &CodecsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CodecsDlg::reject);
    // Selecting a row copies its text into the edit, and the setCurrentRow call below relies on
    // this to preload the saved codec name.
    connect(list_, &QListWidget::currentTextChanged, edit_, &QLineEdit::setText);

    const QStringList names = ListVideoCompressors();
    list_->addItems(names);
    const QString current = settings().VideoCodec;
    if (!current.isEmpty() && !names.isEmpty()) {
        // The saved name only has to be a case-insensitive prefix of a listed name. With no match
        // no row becomes current and the edit stays empty.
        const int i = findPrefix(names, current);
        if (i >= 0)
            list_->setCurrentRow(i);
    }
}

QString CodecsDlg::codecText() const {
    return edit_->text().left(kNameMax);
}

void CodecsDlg::setCodecText(const QString& text) {
    edit_->setText(text);
}

QStringList CodecsDlg::listedCodecs() const {
    QStringList names;
    for (int i = 0; i < list_->count(); ++i)
        names << list_->item(i)->text();
    return names;
}

void CodecsDlg::configure() {
    // Each Configure starts with no held state and first stores the edit's text as VideoCodec.
    // That value is not saved here, and an empty name stops the method at this point.
    HeldCodecState().clear();
    Settings& s = settings();
    s.VideoCodec = codecText();
    if (s.VideoCodec.isEmpty())
        return;
    const QString unavailable = QStringLiteral("%1 - properties not available").arg(s.VideoCodec);
    // One graph serves the whole dialog: it is made at the first Configure and reused by the later
    // ones.
    if (!graph_)
        graph_ = std::make_shared<platform::media::FilterGraph>();
    FilterPtr codec =
        AddFilterByName(graph_.get(), platform::media::CLSID_VideoCompressorCategory, s.VideoCodec);
    if (!codec) {
        platform::messageBox(unavailable);
        return;
    }
    // A filter without the compress-dialog interface is taken out again, so the graph holds no
    // codec after a failed attempt.
    codec_ = codec->query<platform::media::CompressDialogs>();
    if (!codec_) {
        graph_->RemoveFilter(codec);
        platform::messageBox(unavailable);
        return;
    }
    // The codec's configuration dialog gets this dialog's native window id as its owner.
    codec_->ShowDialog(platform::media::VfwCompressDialog_Config, reinterpret_cast<void*>(winId()));
    if (platform::messageBox(QStringLiteral("Would you like to save these settings?"),
                             platform::MB_YESNO) == platform::IDYES) {
        QByteArray state;
        // Only a state the codec returns successfully is held, applied back to the codec and saved
        // under the codec name. When GetState fails, nothing is saved and no message appears.
        if (platform::media::SUCCEEDED(codec_->GetState(state))) {
            HeldCodecState() = state;
            codec_->SetState(state);
            if (!SaveCodecState(s.VideoCodec, state))
                platform::messageBox(QStringLiteral("Cannot save codec data"));
        }
    }
    // The interface is released before the filter leaves the graph, so every Configure ends with
    // the graph empty.
    codec_.reset();
    graph_->RemoveFilter(codec);
}

void CodecsDlg::openTestedCodecs() {
    // The list of tested codecs ships in the program folder.
    platform::openDocument(platform::programPath(QStringLiteral("Codecs.txt")));
}

void CodecsDlg::accept() {
    // Held codec state is dropped on OK even when the dialog then stays open because the name is
    // empty.
    codec_.reset();
    HeldCodecState().clear();
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    s.VideoCodec = codecText();
    // An empty name keeps the dialog open and skips afterOk.
    if (s.VideoCodec.isEmpty())
        return;
    // A name containing this marker is replaced by the fixed MPEG-4 name, which the protocol test
    // below then matches.
    if (s.VideoCodec.contains(QLatin1String("MP4 (iPod,iPhone,etc)")))
        s.VideoCodec = QStringLiteral("MPEG-4 (MP4)");
    store.saveSettings();
    QDialog::accept();
    // The protocol follows the final name: 7 when it contains "MPEG-4 (MP4", otherwise 6. It is
    // stored by a second save, made after the dialog was accepted.
    s.Protocol = s.VideoCodec.contains(QLatin1String("MPEG-4 (MP4")) ? 7 : 6;
    store.saveSettings();
    // afterOk runs last, after both saves, so a caller that reads the settings there sees the new
    // codec and protocol.
    if (afterOk_)
        afterOk_();
}

} // namespace recorder
