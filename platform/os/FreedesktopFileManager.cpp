#include "platform/os/FreedesktopFileManager.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>

#include "platform/base/PathBytes.h"
#include "platform/base/Services.h"

namespace rb {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
// The bus answers these itself; a hung peer must not hold up the window for long.
constexpr int kBusTimeoutMs = 2000;

// The file URL of `path` carrying its exact bytes, percent-encoded: a name that is no UTF-8
// has no other form that leads back to it.
QUrl FileUrl(const QString& path) {
    const QByteArray bytes = EncodePath(path);
    return QUrl(
        QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/!$&'()*+,;=:@~")),
        QUrl::StrictMode);
}

// The folder that holds `path`, made absolute.
QString FolderOf(const QString& path) {
    const QString absolute =
        path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const QString clean = QDir::cleanPath(absolute);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

}  // namespace

FreedesktopFileManager::FreedesktopFileManager()
    : FreedesktopFileManager(QDBusConnection::sessionBus(),
                             [](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

FreedesktopFileManager::FreedesktopFileManager(QDBusConnection bus,
                                               std::function<bool(const QUrl&)> openFolder)
    : bus_(std::move(bus)), openFolder_(std::move(openFolder)) {}

bool FreedesktopFileManager::FileManagerPresent() {
    if (!bus_.isConnected()) return false;
    QDBusConnectionInterface* daemon = bus_.interface();
    if (daemon == nullptr) return false;
    if (daemon->isServiceRegistered(kService).value()) return true;
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusMessage reply = bus_.call(list, QDBus::Block, kBusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toStringList().contains(kService);
}

bool FreedesktopFileManager::OpenFolderOf(const QString& path) {
    return openFolder_ && openFolder_(FileUrl(FolderOf(path)));
}

bool FreedesktopFileManager::ShowItem(const QString& path) {
    if (path.isEmpty()) return false;
    if (!FileManagerPresent()) return OpenFolderOf(path);

    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("ShowItems"));
    call << QStringList{FileUrl(path).toString(QUrl::FullyEncoded)} << QString();
    // Starting a file manager may take a while: the answer is awaited in the background,
    // and a failure there falls back to the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), nullptr);
    auto openFolder = openFolder_;
    const QUrl folder = FileUrl(FolderOf(path));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder, folder](QDBusPendingCallWatcher* w) {
                         if (w->isError() && openFolder) openFolder(folder);
                         w->deleteLater();
                     });
    return true;
}

FileManager& CurrentFileManager() {
    return ServiceOr<FreedesktopFileManager>(&Services::fileManager);
}

}  // namespace rb
