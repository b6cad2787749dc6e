// Lowers the soft address-space limit to `room` bytes above what the process
// uses now, and restores it when it leaves scope: a test of what happens
// when memory runs out makes it run out at a size it can afford.
#pragma once

#include <sys/resource.h>

#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace trelisca {

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::uint64_t room) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(VirtualSize() + room);
        setrlimit(RLIMIT_AS, &lowered);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    static std::uint64_t VirtualSize() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
        }
        return 0;
    }

    rlimit saved_{};
};

}  // namespace trelisca
