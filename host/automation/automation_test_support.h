#pragma once
// What the automation tests share: a pipe standing in for the host's standard input and output,
// and running the event loop until the code under test ends it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace fphost::automation_support {

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeWriting();
        ::close(fds[0]);
    }
    void closeWriting()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

// Runs the event loop until something ends it; 1 when nothing does within 20 seconds.
inline int runEventLoopUntilEnded()
{
    QTimer hung;
    hung.setSingleShot(true);
    QObject::connect(&hung, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    hung.start(20000);
    return QCoreApplication::exec();
}

} // namespace fphost::automation_support
