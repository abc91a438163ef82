// The bundle's network plug-in (Contents/PlugIns/Network.so).
#include <QObject>

#include "platform/network/QtNetworkModule.h"

namespace {

// Offers rb::NetworkModule to Qt's plug-in loader under RB_NETWORK_MODULE_IID, which lets the
// qobject_cast in BundleNetworkModule::Opened succeed. Each call is handed to the QtNetworkModule
// it holds.
class PlugIn final : public QObject, public rb::NetworkModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RB_NETWORK_MODULE_IID)
    Q_INTERFACES(rb::NetworkModule)

  public:
    rb::NameResolver& Resolver() override { return module_.Resolver(); }
    std::unique_ptr<rb::TcpStream> NewStream(rb::TcpStream::Handlers handlers,
                                             qint64 readBufferSize) override {
        return module_.NewStream(std::move(handlers), readBufferSize);
    }

  private:
    rb::QtNetworkModule module_;
};

}  // namespace

#include "PlugIn.moc"
