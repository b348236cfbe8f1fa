/*
 * Turns a GStreamer element's editable properties into "name=value" lines and back, and builds the
 * codec interfaces on that text. Both directions use the same editable() test, so anything
 * serializeProperties writes, applyProperties accepts for the same element class.
 * ElementCompressDialogs stores and restores codec state through these two functions and opens the
 * property editor as its configuration dialog, while ElementPropertyPages names its single page.
 */
#include "platform/media/elementproperties.h"

#include "platform/media/propertyframe.h"

#include <QList>

namespace platform::media {

namespace {

bool editable(GParamSpec* p) {
    const GParamFlags need = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_WRITABLE);
    // Both read and write access are needed to round-trip a value; construct-only properties can
    // be set only when the object is made, so they are left out.
    if ((p->flags & need) != need || (p->flags & G_PARAM_CONSTRUCT_ONLY))
        return false;
    // The object's name and parent belong to the graph, not to the codec.
    const char* n = g_param_spec_get_name(p);
    return g_strcmp0(n, "name") != 0 && g_strcmp0(n, "parent") != 0;
}

} // namespace

QByteArray serializeProperties(GstElement* element) {
    QByteArray out;
    guint n = 0;
    // The array is freed with g_free once the loop ends; the specs in it belong to the class and
    // are not freed.
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &n);
    for (guint i = 0; i < n; ++i) {
        GParamSpec* p = specs[i];
        if (!editable(p))
            continue;
        GValue v = G_VALUE_INIT;
        g_value_init(&v, p->value_type);
        g_object_get_property(G_OBJECT(element), p->name, &v);
        GCharPtr text(gst_value_serialize(&v));
        g_value_unset(&v);
        // A value GStreamer cannot serialise yields null, and that property is skipped rather than
        // written without a value.
        if (!text)
            continue;
        out += p->name;
        out += '=';
        out += text.get();
        out += '\n';
    }
    g_free(specs);
    return out;
}

bool applyProperties(GstElement* element, const QByteArray& text) {
    bool ok = true;
    for (const QByteArray& line : text.split('\n')) {
        // Empty lines, such as the one after the final newline, are skipped without counting as a
        // failure.
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf('=');
        // No '=' gives -1 and a leading '=' gives 0: neither has a name. The line counts as a
        // failure, but later lines are still applied, so "bitrate=4000\n=5\n" sets bitrate and
        // returns false.
        if (eq <= 0) {
            ok = false;
            continue;
        }
        const QByteArray name = line.left(eq);
        GParamSpec* p = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name.constData());
        if (!p || !editable(p)) {
            ok = false;
            continue;
        }
        GValue v = G_VALUE_INIT;
        g_value_init(&v, p->value_type);
        // Everything after the first '=' is the value, so a value may itself contain '='; text
        // that does not parse as the property's type leaves the property unchanged.
        if (gst_value_deserialize(&v, line.mid(eq + 1).constData()))
            g_object_set_property(G_OBJECT(element), p->name, &v);
        else
            ok = false;
        g_value_unset(&v);
    }
    return ok;
}

HRESULT ElementPropertyPages::GetPages(QStringList& pages) const {
    pages = {QStringLiteral("Properties")};
    return S_OK;
}

HRESULT ElementCompressDialogs::ShowDialog(int which, void* owner) {
    // Only the configuration dialog exists; every other dialog kind gives E_NOTIMPL.
    if (which != VfwCompressDialog_Config)
        return E_NOTIMPL;
    GstElementFactory* factory = gst_element_get_factory(element_.get());
    // The caption is the factory's long name, or empty for an element without a factory.
    const QString caption = QString::fromUtf8(
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME) : "");
    return editElementProperties(reinterpret_cast<std::uintptr_t>(owner), 0, 0, caption,
                                 element_.get());
}

HRESULT ElementCompressDialogs::GetState(QByteArray& state) const {
    state = serializeProperties(element_.get());
    return S_OK;
}

HRESULT ElementCompressDialogs::SetState(const QByteArray& state) {
    // The usable lines are applied even when E_INVALIDARG is returned.
    return applyProperties(element_.get(), state) ? S_OK : E_INVALIDARG;
}

} // namespace platform::media
