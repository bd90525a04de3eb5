/*
 * Lets the program's windows find one another through local sockets in one folder per user. Each
 * link listens on a uniquely named socket there and answers a "close" line by calling
 * CloseRequest, unless a modal dialog is open; it replies "closed" or "stayed". CloseOthers lists
 * the other sockets in the folder, and AskNext asks them one at a time. Each answer reaches
 * OnReplyEnded, which goes on to the next socket after a close and ends with Done(false) at the
 * first window that stayed. Done(true) follows once every other socket has closed or turned out to
 * be dead.
 */
#include "ui/instancelink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// Request and replies are whole lines ending in a newline, and each side reads until it sees one.
const QByteArray CloseLine = "close\n";
const QByteArray ClosedLine = "closed\n";
const QByteArray StayedLine = "stayed\n";

// Each window's socket: the process and a counter, so several windows in
// one process (the tests) have their own.
QString SocketName()
{
    // The counter never resets within a process, giving names like window-1234-0001 and then
    // window-1234-0002.
    static int Count = 0;
    return QStringLiteral("window-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++Count, 4, 10, QLatin1Char('0'));
}

} // namespace

QString TInstanceLink::DefaultFolder()
{
    QString Base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Base.isEmpty())
        Base = QDir::tempPath();
    return Base + QStringLiteral("/curvegleaner-windows");
}

TInstanceLink::TInstanceLink(QObject* Parent, const QString& AFolder)
    : QObject(Parent)
    , Folder(AFolder.isEmpty() ? DefaultFolder() : AFolder)
{
    // If the folder cannot be made, Server stays null: Address is empty and no request can reach
    // this window.
    if (!QDir().mkpath(Folder))
        return;
    // Only the user reaches the folder: another user's process must not
    // close our windows.
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString Path = Folder + QLatin1Char('/') + SocketName();
    // Clears a leftover socket file at the same path, which would otherwise make listen fail.
    QLocalServer::removeServer(Path);
    if (!Server->listen(Path)) {
        delete Server;
        Server = nullptr;
        return;
    }
    connect(Server, &QLocalServer::newConnection, this, [this] {
        // Drains every connection that is waiting, since one signal may stand for several.
        while (QLocalSocket* Socket = Server->nextPendingConnection())
            OnRequest(Socket);
    });
}

TInstanceLink::~TInstanceLink()
{
    if (Server)
        Server->close(); // removes the socket file
}

QString TInstanceLink::Address() const
{
    return Server ? Server->fullServerName() : QString();
}

void TInstanceLink::OnRequest(QLocalSocket* Socket)
{
    connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] {
        // A partial line stays buffered until the next readyRead. Any other line is dropped
        // without a reply, and the asker counts that disconnect as a close.
        if (!Socket->canReadLine())
            return;
        if (Socket->readLine() != CloseLine) {
            Socket->disconnectFromServer();
            return;
        }
        // A window in the middle of a dialog stays as it is: closing it
        // under the dialog would leave the dialog's answer nowhere.
        const bool Busy = QApplication::activeModalWidget() != nullptr;
        // Without a CloseRequest handler the window always answers "stayed".
        const bool Closed = !Busy && CloseRequest && CloseRequest();
        Socket->write(Closed ? ClosedLine : StayedLine);
        Socket->flush();
        // Waits up to a second so the reply leaves before the disconnect.
        Socket->waitForBytesWritten(1000);
        Socket->disconnectFromServer();
    });
}

void TInstanceLink::CloseOthers(std::function<void(bool AllClosed)> Done)
{
    // Asking is non-null while a round is under way; a second call keeps the first round's Done
    // and discards the new one.
    if (Asking) // a quit already under way goes on
        return;
    Finished = std::move(Done);
    Pending.clear();
    const QString Own = Address();
    // System is needed because socket files are not regular files. Sorting by name fixes the order
    // in which windows are asked.
    const QFileInfoList Entries = QDir(Folder).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& Entry : Entries)
        if (Entry.absoluteFilePath() != Own && Entry.fileName().startsWith(QLatin1String("window-")))
            Pending << Entry.absoluteFilePath();
    AskNext();
}

void TInstanceLink::AskNext()
{
    while (!Pending.isEmpty()) {
        const QString Path = Pending.takeFirst();
        auto* Socket = new QLocalSocket(this);
        Socket->connectToServer(Path);
        // A socket that is refused or missing is a stale file and gets removed; one that merely
        // times out is skipped but left in place.
        if (!Socket->waitForConnected(1000)) {
            // Left behind by a process that ended without closing it.
            if (Socket->error() == QLocalSocket::ConnectionRefusedError
                || Socket->error() == QLocalSocket::ServerNotFoundError)
                QFile::remove(Path);
            delete Socket;
            continue;
        }
        Asking = Socket;
        Reply.clear();
        connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] {
            Reply += Socket->readAll();
            if (Reply.endsWith('\n'))
                OnReplyEnded(Reply == ClosedLine);
        });
        // A window that ended without answering has closed.
        connect(Socket, &QLocalSocket::disconnected, this, [this, Socket] {
            // Only counts while this socket is still the one being asked. A hang-up with no reply
            // counts as a close, and one after a partial "stayed" does not.
            if (Asking == Socket)
                OnReplyEnded(!Reply.startsWith(StayedLine));
        });
        Socket->write(CloseLine);
        Socket->flush();
        // Returns after sending, so only one window is asked at a time; the lambdas above carry
        // the round on.
        return;
    }
    // The exchange empties Finished, so Done runs only once.
    if (auto Done = std::exchange(Finished, {}))
        Done(true);
}

void TInstanceLink::OnReplyEnded(bool Closed)
{
    QLocalSocket* Socket = std::exchange(Asking, nullptr);
    if (Socket) {
        Socket->disconnect(this);
        // Deleted later, since this may run inside one of the socket's own signals.
        Socket->deleteLater();
    }
    if (Closed) {
        AskNext();
        return;
    }
    // One window that stayed ends the round: the rest are not asked.
    Pending.clear();
    if (auto Done = std::exchange(Finished, {}))
        Done(false);
}
