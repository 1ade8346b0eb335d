#pragma once

#include <QApplication>

namespace quorvel {

// The application object. Its identity (organisation, name, version) decides where
// the data folders lie, so it is set here once, before anything reads it.
class QuorvelApplication : public QApplication {
    Q_OBJECT
public:
    QuorvelApplication(int& argc, char** argv);
};

}  // namespace quorvel
