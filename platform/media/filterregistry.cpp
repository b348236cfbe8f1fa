/*
 * Builds the filter registry on first use: it starts GStreamer, registers the MPEG-2 encoder, and
 * admits each built-in descriptor only when all its element factories exist, keeping a refusal
 * line for each one left out. A category lookup wraps each admitted descriptor in a moniker whose
 * maker calls the descriptor's make. Pulse sources and installed video codecs are then appended
 * for their two categories. createByName scans those monikers and binds the last one whose
 * friendly name matches. loadElementsInBackground loads plugins on a worker thread that the
 * destructor joins.
 */
#include "platform/media/filterregistry.h"

#include "platform/capture/capturebackend.h"
#include "platform/media/categories.h"
#include "platform/media/filtermakers.h"
#include "platform/media/mpeg2encoder.h"

#include <QLoggingCategory>

namespace platform::media {

Q_LOGGING_CATEGORY(lcMedia, "pellora.media")

namespace {

// The CLSID property is written only for a non-null class, so entries for Pulse sources and codecs
// carry just a FriendlyName.
MonikerPtr monikerFor(const QString& friendlyName, const Guid& clsid, SimpleMoniker::Maker maker) {
    std::map<QString, QString> props{{QStringLiteral("FriendlyName"), friendlyName}};
    if (!clsid.isNull())
        props[QStringLiteral("CLSID")] = clsid.toString();
    return std::make_shared<SimpleMoniker>(std::move(props), std::move(maker));
}

// Looks the factory up in the registry without making an element; the adopted reference is dropped
// on return.
bool factoryPresent(const char* name) {
    GstRef<GstElementFactory> f = GstRef<GstElementFactory>::adopt(gst_element_factory_find(name));
    return static_cast<bool>(f);
}

} // namespace

FilterRegistry& FilterRegistry::instance() {
    static FilterRegistry registry;
    return registry;
}

QStringList FilterRegistry::missingElements(const FilterDescriptor& d) {
    QStringList missing;
    for (const auto& e : d.elements)
        if (!factoryPresent(e.toUtf8().constData()))
            missing << e;
    return missing;
}

FilterRegistry::FilterRegistry() {
    GError* error = nullptr;
    // When GStreamer cannot start, ready_ stays false and the table stays empty, so every lookup
    // finds nothing.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        qCWarning(lcMedia) << "GStreamer cannot start:" << (error ? error->message : "");
        if (error)
            g_error_free(error);
        return;
    }
    ready_ = true;
    if (!registerMpeg2Encoder())
        qCWarning(lcMedia) << "The MPEG-2 encoder element could not be registered";
    // Each descriptor passes through add, which checks its elements; the table's order is kept for
    // those admitted.
    for (auto& d : builtInFilters())
        add(std::move(d));
}

FilterRegistry::~FilterRegistry() {
    if (loader_.joinable())
        loader_.join();
}

void FilterRegistry::loadElementsInBackground() {
    // A second call returns at once, because the first thread stays joinable until the destructor
    // joins it.
    if (!ready_ || loader_.joinable())
        return;
    // The screen and sound sources first, then the table's elements.
    QStringList names = capture::captureBackend().elementFactories();
    names << QStringLiteral("pulsesrc");
    for (const auto& d : table_)
        names += d.elements;
    names.removeDuplicates();
    // The names are captured by copy, so the thread works on its own list and touches no registry
    // member.
    loader_ = std::thread([names] {
        for (const QString& name : names) {
            // One element of each kind, made and dropped: its plugin is
            // loaded and its class set up. Making one touches no device.
            ElementRef element =
                ElementRef::adopt(gst_element_factory_make(name.toUtf8().constData(), nullptr));
        }
    });
}

void FilterRegistry::add(FilterDescriptor d) {
    const QStringList missing = missingElements(d);
    // A descriptor without make is refused as well; its missing list may then be empty, so the
    // line names no element.
    if (!missing.isEmpty() || !d.make) {
        const QString line = QStringLiteral("Filter \"%1\" is not available: missing GStreamer "
                                            "element %2")
                                 .arg(d.friendlyName, missing.join(QStringLiteral(", ")));
        refused_ << line;
        qCWarning(lcMedia).noquote() << line;
        return;
    }
    table_.push_back(std::move(d));
}

std::vector<MonikerPtr> FilterRegistry::entries(const Guid& category) const {
    std::vector<MonikerPtr> list;
    if (!ready_ || category.isNull())
        return list;
    for (const auto& d : table_) {
        if (d.category != category)
            continue;
        // The pointer into table_ stays valid because add, the only writer, runs only while the
        // constructor fills the table.
        const FilterDescriptor* desc = &d;
        list.push_back(monikerFor(d.friendlyName, d.clsid, [desc] { return desc->make(*desc); }));
    }
    // Pulse sources are offered only when both pulsesrc and audiorate exist, and they follow the
    // table's entries for the category.
    if (category == CLSID_AudioInputDeviceCategory && factoryPresent("pulsesrc") &&
        factoryPresent("audiorate")) {
        for (const auto& source : listPulseSources())
            list.push_back(monikerFor(source.description, {},
                                      [source] { return makePulseSourceFilter(source); }));
    }
    if (category == CLSID_VideoCompressorCategory && factoryPresent("videoconvert")) {
        for (const auto& codec : installedVideoCodecs())
            list.push_back(
                monikerFor(codec.friendlyName, {}, [codec] { return makeVideoCodec(codec); }));
    }
    return list;
}

FilterPtr FilterRegistry::createByClass(const Guid& clsid) const {
    if (clsid.isNull())
        return nullptr;
    for (const auto& d : table_)
        if (d.clsid == clsid)
            return d.make(d);
    return nullptr;
}

FilterPtr FilterRegistry::createByName(const Guid& category, const QString& name) const {
    // When several entries share a name, the last in list order wins; for example, a Pulse source
    // named like a table filter is chosen over it. Entries whose property bag cannot be read are
    // skipped, and no match gives nullptr.
    MonikerPtr last;
    for (const auto& m : entries(category)) {
        PropertyBagPtr bag;
        QString friendly;
        if (SUCCEEDED(m->BindToStorage(bag)) &&
            SUCCEEDED(bag->Read(QStringLiteral("FriendlyName"), friendly)) && friendly == name)
            last = m;
    }
    FilterPtr f;
    if (last)
        last->BindToObject(f);
    return f;
}

} // namespace platform::media
