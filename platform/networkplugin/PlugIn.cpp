// The bundle's network plug-in (Contents/PlugIns/Network.so).
#include <QObject>

#include "platform/networkplugin/QtNetworkModule.h"

namespace {

// Makes QtNetworkModule itself the plug-in object, so qobject_cast to rb::NetworkModule reaches it
// directly.
class PlugIn final : public QObject, public rb::QtNetworkModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RB_NETWORK_MODULE_IID)
    Q_INTERFACES(rb::NetworkModule)
};

}  // namespace

#include "PlugIn.moc"
