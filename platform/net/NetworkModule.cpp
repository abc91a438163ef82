/*
 * Finds the network module the program uses. An installed module from Services is used if there is
 * one; otherwise a BundleNetworkModule opens Network.so once, on first use, and forwards calls to
 * it. If the plug-in cannot be opened, look-ups answer an empty address and NewStream gives
 * nullptr. CurrentNameResolver prefers an installed resolver over the module's.
 */
#include "platform/net/NetworkModule.h"

#include <QTimer>
#include <QtDebug>

#include "platform/base/PlugIns.h"
#include "platform/base/Services.h"

namespace rb {

namespace {

// Stands in for a module that cannot be opened: no name resolves.
class UnresolvingResolver final : public NameResolver {
  public:
    void LookupHost(const QString&, QObject* context,
                    std::function<void(const QString& address)> done) override {
        // The answer is posted through the event loop, so `done` never runs inside LookupHost and
        // is dropped if `context` is destroyed first.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(QString()); });
    }
};

}  // namespace

NetworkModule* BundleNetworkModule::Opened() {
    if (!tried_) {
        // Set before the open, so a failed open is never retried and every later call gets the
        // same nullptr.
        tried_ = true;
        QString error;
        module_ =
            qobject_cast<NetworkModule*>(OpenBundlePlugIn(QStringLiteral("Network.so"), &error));
        if (module_ == nullptr)
            qWarning("The network module cannot be opened: %s", qPrintable(error));
    }
    return module_;
}

NameResolver& BundleNetworkModule::Resolver() {
    static UnresolvingResolver none;
    NetworkModule* module = Opened();
    return module != nullptr ? module->Resolver() : none;
}

std::unique_ptr<TcpStream> BundleNetworkModule::NewStream(TcpStream::Handlers handlers,
                                                          qint64 readBufferSize) {
    NetworkModule* module = Opened();
    return module != nullptr ? module->NewStream(std::move(handlers), readBufferSize) : nullptr;
}

NetworkModule& CurrentNetworkModule() {
    return ServiceOr<BundleNetworkModule>(&Services::network);
}

NameResolver& CurrentNameResolver() {
    if (NameResolver* installed = CurrentServices().resolver) return *installed;
    return CurrentNetworkModule().Resolver();
}

}  // namespace rb
