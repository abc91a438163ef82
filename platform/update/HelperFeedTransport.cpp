/*
 * Runs each GET in its own helper process. A reply object starts the helper, writes the encoded
 * request to its input, decodes the event stream from its output and turns the events into
 * FeedReply's signals. A single-shot timer, restarted by every event, ends the reply when the
 * helper stays silent. Exit, failure to start, malformed output and Abort all end in End, which
 * emits finished once.
 */
#include "platform/update/HelperFeedTransport.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <utility>

#include "platform/base/MainBundle.h"
#include "platform/base/Services.h"
#include "platform/update/FeedWire.h"

namespace rb {

namespace {

using feedwire::Event;

class HelperFeedReply : public FeedReply {
  public:
    HelperFeedReply(const QString& helper, const FeedRequest& request,
                    std::chrono::milliseconds silence)
        : process_(new QProcess(this)) {
        stall_.setSingleShot(true);
        stall_.setInterval(silence);
        // The interval is the request's timeout plus the start allowance, for example 30000 + 2000
        // = 32000 ms of silence before the reply ends unanswered.
        connect(&stall_, &QTimer::timeout, this, [this] { End(true); });
        connect(process_, &QProcess::readyReadStandardOutput, this, [this] { Read(); });
        connect(process_, &QProcess::finished, this, [this] {
            // The last output is read first; if it held the End event, the End(true) after it does
            // nothing, so only a helper that exits without one counts as no answer.
            Read();
            End(true);
        });
        // Queued: a helper that cannot be started may be reported inside start(), before the
        // caller has connected to this reply.
        connect(
            process_, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) End(true);
            },
            Qt::QueuedConnection);
        // The helper keeps Qt's messages to itself; anything else it writes there (a crash or
        // sanitizer report) shows on our standard error.
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs in the child before the helper's program starts: the kernel sends the helper
        // SIGKILL when its parent goes away.
        process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // Started before the process, so start-up time counts against the silence allowance.
        stall_.start();
        process_->start(helper, {});
        // A failed start skips writing; the queued errorOccurred ends the reply once the caller is
        // connected.
        if (process_->state() == QProcess::NotRunning) return;
        process_->write(feedwire::EncodeRequest(request));
        process_->closeWriteChannel();
    }
    ~HelperFeedReply() override { Stop(); }

    int Status() const override { return status_; }
    QUrl RedirectTarget() const override { return redirectTarget_; }
    qint64 ContentLength() const override { return contentLength_; }
    // Each body byte is returned once, because the buffer is emptied as it is handed over.
    QByteArray ReadAll() override { return std::exchange(body_, {}); }
    bool NoAnswer() const override { return noAnswer_; }
    QString ErrorText() const override { return errorText_; }
    void Abort() override { End(true); }

  private:
    void Read() {
        if (ended_) return;
        buffer_ += process_->readAllStandardOutput();
        QList<Event> events;
        const bool wellFormed = feedwire::Decode(buffer_, events);
        for (const Event& event : events) {
            // A receiver may have aborted meanwhile.
            if (ended_) return;
            // Each event counts as a sign of life, so the limit applies to the gaps between
            // events, not to the whole GET.
            stall_.start();
            switch (event.kind) {
                case Event::Kind::Head:
                    Take(event);
                    Q_EMIT metaDataChanged();
                    break;
                case Event::Kind::Data:
                    body_ += event.data;
                    Q_EMIT readyRead();
                    break;
                case Event::Kind::End:
                    Take(event);
                    errorText_ = event.errorText;
                    End(event.noAnswer);
                    return;
            }
        }
        // Events before the malformed point are still delivered; then the reply ends with no
        // answer.
        if (!wellFormed) End(true);
    }

    void Take(const Event& event) {
        status_ = event.status;
        redirectTarget_ = event.redirectTarget;
        contentLength_ = event.contentLength;
    }

    void End(bool noAnswer) {
        if (ended_) return;
        // Set before Stop and the signal, so an Abort or Read reached from a receiver of finished
        // returns at once.
        ended_ = true;
        noAnswer_ = noAnswer;
        Stop();
        Q_EMIT finished();
    }

    void Stop() {
        stall_.stop();
        // Disconnected before the kill, so the killed helper's finished does not re-enter Read or
        // End.
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }

    QProcess* process_;
    QTimer stall_;
    QByteArray buffer_;
    QByteArray body_;
    int status_ = 0;
    QUrl redirectTarget_;
    qint64 contentLength_ = -1;
    bool ended_ = false;
    bool noAnswer_ = false;
    QString errorText_;
};

}  // namespace

HelperFeedTransport::HelperFeedTransport(QString helper, std::chrono::milliseconds startAllowance)
    : helper_(std::move(helper)), startAllowance_(startAllowance) {}

FeedReply* HelperFeedTransport::Get(const FeedRequest& request) {
    QString helper = helper_;
    // Without a known executable the helper stays unnamed and cannot start: a bare name would
    // be looked up in PATH.
    if (helper.isEmpty() && !ExecutablePath().isEmpty())
        helper = QFileInfo(ExecutablePath()).absolutePath() + QStringLiteral("/AppcastFetch");
    // The QProcess is a child of the reply, so deleting the reply kills the helper through Stop
    // and deletes the process.
    return new HelperFeedReply(helper, request, request.timeout + startAllowance_);
}

FeedTransport& CurrentFeedTransport() {
    return ServiceOr<HelperFeedTransport>(&Services::feedTransport);
}

}  // namespace rb
