#pragma once

#include <sys/types.h>

#include <QString>
#include <QtGlobal>
#include <chrono>

namespace rb {

// One question to the OpenCLDevices helper program: started at construction, answered by
// Count(). The helper runs in its own process, so an OpenCL driver's start-up and memory never
// enter ours, and a driver that hangs or crashes costs at most the bound.
class OpenCLDeviceQuery {
  public:
    OpenCLDeviceQuery(const QString& helper, qint64 typeMask,
                      std::chrono::milliseconds bound = std::chrono::milliseconds(2000));
    // Kills and reaps a helper that is still running.
    ~OpenCLDeviceQuery();
    OpenCLDeviceQuery(const OpenCLDeviceQuery&) = delete;
    OpenCLDeviceQuery& operator=(const OpenCLDeviceQuery&) = delete;

    qint64 TypeMask() const { return typeMask_; }

    // The number the helper printed; 0 when it could not be started, did not exit normally with
    // 0, printed anything but one decimal number and a newline, or did not end within the bound
    // counted from construction. Waits for the helper on the first call only.
    int Count();

  private:
    void Finish();

    qint64 typeMask_;
    std::chrono::steady_clock::time_point deadline_;
    pid_t pid_ = -1;
    int pipe_ = -1;
    bool done_ = false;
    int count_ = 0;
};

}  // namespace rb
