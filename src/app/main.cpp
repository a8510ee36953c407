// Tavrix: the composition root. Creates the services and wires them.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Tavrix");
    std::puts("Tavrix is built. The editor window is not part of this build yet.");
    return 0;
}
