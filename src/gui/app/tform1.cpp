#include "app/tform1.h"

#include "app/startup.h"
#include "app/version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kmenak {

TForm1::TForm1(const AppPaths& paths, QWidget* parent) : QWidget(parent)
{
    prepareDatabaseFiles(paths);

    setWindowTitle(QStringLiteral("BORVAN DŘÍVÍ"));
    setMinimumSize(535, 200);
    resize(535, 200);

    lVerze_ = new QLabel(QStringLiteral("Verze: ") + QLatin1String(kVersion), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lVerze_);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(bottom);
}

} // namespace kmenak
