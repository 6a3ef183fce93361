// A stand-in bundle executable for the install tests. Started normally it leaves a marker
// "started-<tag>" beside its bundle and then, as Contents/Resources/behaviour says, confirms its
// start ("confirm"), exits 1 ("fail") or waits without a word ("hang"). It is the watcher too.
#include "updates/BundleInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <unistd.h>

using tovrika::BundleInstaller;

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], BundleInstaller::watchFlag) == 0)
        return BundleInstaller::watch(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]),
                                      std::atoll(argv[4]));
    const QString bundle = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir().absoluteFilePath("../..");
    QFile behaviourFile(bundle + "/Contents/Resources/behaviour");
    if (!behaviourFile.open(QIODevice::ReadOnly)) return 2;
    const QList<QByteArray> words = behaviourFile.readAll().trimmed().split(' ');
    QFile marker(QDir::cleanPath(bundle + "/..") + "/started-" + QString::fromUtf8(words.value(1)));
    if (!marker.open(QIODevice::WriteOnly)) return 2;
    marker.close();
    if (words.value(0) == "confirm") {
        BundleInstaller::confirmStarted();
        return 0;
    }
    if (words.value(0) == "hang") {
        for (;;)
            pause();
    }
    return 1;
}
