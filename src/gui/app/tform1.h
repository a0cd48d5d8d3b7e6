#pragma once

#include <QWidget>

class QLabel;

namespace kmenak {

struct AppPaths;

// The main window. Its creation places the database files, before the data
// module exists.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const AppPaths& paths, QWidget* parent = nullptr);

    // "Verze: " and the program's version.
    QLabel* LVerze() const { return lVerze_; }

private:
    QLabel* lVerze_;
};

} // namespace kmenak
