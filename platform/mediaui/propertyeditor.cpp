/*
 * Builds the widget versions of the media layer's windows and registers them through
 * installMediaWindows. The property editor lists an element's GObject properties that are
 * readable, writable and not construct-only. It makes one Row per property with makeRow and shows
 * the rows in a modal dialog. Only on Ok does each Row's apply write its widget's value back.
 * OwnWindow is a bare native widget that Qt never paints; it is handed to the video sink as its
 * drawing surface, and its caption, geometry and visibility go straight to QWidget.
 */
#include "platform/mediaui/mediaui.h"

#include "platform/media/mediawindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace platform::media {

namespace {

// One row of the editor: a widget and how to write its value back.
struct Row {
    // A child of the editor page, so it lives only as long as the dialog; apply must run before
    // the dialog is destroyed.
    QWidget* widget;
    std::function<void()> apply;
};

// Picks the widget by the property's fundamental type, so a derived enum or int type gets the same
// editor as its base. The widget starts at the object's current value, and the returned apply
// reads the widget only when it is called.
Row makeRow(GObject* object, GParamSpec* p, QWidget* parent) {
    const GType t = G_TYPE_FUNDAMENTAL(p->value_type);
    const char* name = p->name;
    if (t == G_TYPE_BOOLEAN) {
        auto* box = new QCheckBox(parent);
        gboolean v = FALSE;
        g_object_get(object, name, &v, nullptr);
        box->setChecked(v);
        return {box, [=] { g_object_set(object, name, box->isChecked() ? TRUE : FALSE, nullptr); }};
    }
    if (t == G_TYPE_INT || t == G_TYPE_UINT) {
        auto* spin = new QSpinBox(parent);
        if (t == G_TYPE_INT) {
            auto* ps = G_PARAM_SPEC_INT(p);
            spin->setRange(ps->minimum, ps->maximum);
            gint v = 0;
            g_object_get(object, name, &v, nullptr);
            spin->setValue(v);
            return {spin,
                    [=] { g_object_set(object, name, static_cast<gint>(spin->value()), nullptr); }};
        }
        auto* ps = G_PARAM_SPEC_UINT(p);
        // QSpinBox holds an int, so unsigned bounds and values above INT_MAX are clamped: a
        // maximum of 4294967295 shows as 2147483647.
        spin->setRange(static_cast<int>(std::min<guint>(ps->minimum, INT_MAX)),
                       static_cast<int>(std::min<guint>(ps->maximum, INT_MAX)));
        guint v = 0;
        g_object_get(object, name, &v, nullptr);
        spin->setValue(static_cast<int>(std::min<guint>(v, INT_MAX)));
        return {spin,
                [=] { g_object_set(object, name, static_cast<guint>(spin->value()), nullptr); }};
    }
    if (t == G_TYPE_DOUBLE || t == G_TYPE_FLOAT) {
        auto* spin = new QDoubleSpinBox(parent);
        spin->setDecimals(3);
        // A fixed range and three decimals, whatever the spec says; QDoubleSpinBox clamps and
        // rounds into them, so 2e9 is shown and written back as 1e9, and 0.12345 as 0.123.
        spin->setRange(-1e9, 1e9);
        GValue v = G_VALUE_INIT;
        g_value_init(&v, p->value_type);
        g_object_get_property(object, name, &v);
        spin->setValue(t == G_TYPE_DOUBLE ? g_value_get_double(&v) : g_value_get_float(&v));
        g_value_unset(&v);
        return {spin, [=] {
                    GValue w = G_VALUE_INIT;
                    g_value_init(&w, p->value_type);
                    if (t == G_TYPE_DOUBLE)
                        g_value_set_double(&w, spin->value());
                    else
                        g_value_set_float(&w, static_cast<float>(spin->value()));
                    g_object_set_property(object, name, &w);
                    g_value_unset(&w);
                }};
    }
    if (t == G_TYPE_ENUM) {
        auto* combo = new QComboBox(parent);
        auto* ps = G_PARAM_SPEC_ENUM(p);
        gint current = 0;
        g_object_get(object, name, &current, nullptr);
        // Items show the enum's nick and carry its numeric value as data. When no value matches
        // the current one, the combo stays on the first item added.
        for (guint i = 0; i < ps->enum_class->n_values; ++i) {
            const GEnumValue& ev = ps->enum_class->values[i];
            combo->addItem(QString::fromUtf8(ev.value_nick), ev.value);
            if (ev.value == current)
                combo->setCurrentIndex(static_cast<int>(i));
        }
        return {combo, [=] { g_object_set(object, name, combo->currentData().toInt(), nullptr); }};
    }
    // Everything else as its serialised text.
    auto* edit = new QLineEdit(parent);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, p->value_type);
    g_object_get_property(object, name, &v);
    // gst_value_serialize may give null for a type it cannot write; the field then starts empty.
    GCharPtr text(gst_value_serialize(&v));
    g_value_unset(&v);
    edit->setText(QString::fromUtf8(text ? text.get() : ""));
    return {edit, [=] {
                GValue w = G_VALUE_INIT;
                g_value_init(&w, p->value_type);
                // Text that does not deserialise into the property's type is dropped, and the
                // property keeps its value.
                if (gst_value_deserialize(&w, edit->text().toUtf8().constData()))
                    g_object_set_property(object, name, &w);
                g_value_unset(&w);
            }};
}

HRESULT editPropertiesInDialog(std::uintptr_t owner, int x, int y, const QString& caption,
                               GstElement* element) {
    // Without an element it returns E_POINTER and shows no dialog.
    if (!element)
        return E_POINTER;
    QDialog dialog;
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* area = new QScrollArea(&dialog);
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    std::vector<Row> rows;
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &n);
    for (guint i = 0; i < n; ++i) {
        GParamSpec* p = specs[i];
        const GParamFlags need = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_WRITABLE);
        // Only properties that can be both read and changed after construction get a row; name and
        // parent are left out as well.
        if ((p->flags & need) != need || (p->flags & G_PARAM_CONSTRUCT_ONLY) ||
            g_strcmp0(p->name, "name") == 0 || g_strcmp0(p->name, "parent") == 0)
            continue;
        Row row = makeRow(G_OBJECT(element), p, page);
        row.widget->setToolTip(QString::fromUtf8(g_param_spec_get_blurb(p)));
        form->addRow(QString::fromUtf8(p->name), row.widget);
        rows.push_back(std::move(row));
    }
    g_free(specs);
    area->setWidget(page);
    area->setWidgetResizable(true);
    layout->addWidget(area);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 480);
    dialog.move(x, y);
    std::unique_ptr<QWindow> ownerWindow;
    if (owner) {
        // winId() makes the dialog native now, so windowHandle() exists before exec. fromWinId
        // wraps the owner's native window so the dialog is kept above it; if no wrapper can be
        // made, the dialog has no parent.
        dialog.winId();
        ownerWindow.reset(QWindow::fromWinId(static_cast<WId>(owner)));
        if (ownerWindow)
            dialog.windowHandle()->setTransientParent(ownerWindow.get());
    }
    // Cancel or close returns S_FALSE and writes nothing. Ok writes every row back in form order,
    // changed or not.
    if (dialog.exec() != QDialog::Accepted)
        return S_FALSE;
    for (auto& row : rows)
        row.apply();
    return S_OK;
}

} // namespace

// The renderer's own window: a plain native window the sink draws into, so
// that its caption, place and visibility follow the video window exactly.
class OwnWindow final : public QWidget, public NativeVideoWindow {
public:
    OwnWindow() {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_PaintOnScreen); // the sink paints, not Qt
        setUpdatesEnabled(false);
    }
    // With WA_PaintOnScreen and a null paint engine, Qt does no painting of its own and leaves the
    // surface to the sink.
    QPaintEngine* paintEngine() const override { return nullptr; }
    // QWidget::winId creates the native window on first use, so the id handed out refers to a real
    // window.
    std::uintptr_t winId() override { return static_cast<std::uintptr_t>(QWidget::winId()); }
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void setGeometry(int left, int top, int width, int height) override {
        QWidget::setGeometry(left, top, width, height);
    }
    void setShown(bool shown) override { setVisible(shown); }
};

void installMediaWindows() {
    MediaWindows windows;
    windows.makeVideoWindow = [] { return std::make_unique<OwnWindow>(); };
    windows.editProperties = editPropertiesInDialog;
    setMediaWindows(std::move(windows));
}

} // namespace platform::media
