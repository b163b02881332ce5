/*
 * A modal dialog that lists up to kStringRows strings from the file at StringsFilePath in a
 * two-column grid and records the picked row in the global SelectedStringIndex. FormShow rebuilds
 * and refills the grid on each show, reports a missing or unreadable file, and selects the row
 * picked before. Each change of the current cell goes through sgSelectCell, which stores the index
 * and updates the label; the index is therefore already set whichever button closes the dialog.
 * resizeEvent puts the grid above a strip at the bottom that holds the buttons and the label.
 */
#include "extras/SELstringhe.h"

#include "common/file_io.h"
#include "extras/strings_file.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/prompts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace gw {

std::string StringsFilePath;
int SelectedStringIndex = 0;
TFSELstringhe* FSELstringhe = nullptr;

namespace {
constexpr int kStripHeight = 41;
}

TFSELstringhe::TFSELstringhe(QWidget* parent) : ModalWindow(parent) {
    setObjectName("FSELstringhe");
    setWindowTitle("Select String");
    ApplyHouseLook(this);
    resize(496, 351);

    sg = new QTableWidget(this);
    sg->setObjectName("sg");
    sg->verticalHeader()->hide();
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    bitbtn1 = new QPushButton("OK", this);
    bitbtn1->setObjectName("bitbtn1");
    bitbtn2 = new QPushButton("Cancel", this);
    bitbtn2->setObjectName("bitbtn2");
    Label1 = new QLabel("Sel str:", this);
    Label1->setObjectName("Label1");
    Label1->setFont(HouseFont(10));
    connect(bitbtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(bitbtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The row is -1 when the grid has no current cell any more, as after clear().
    connect(sg, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0)
            sgSelectCell(row);
    });
}

void TFSELstringhe::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The grid takes the whole height but the bottom 41 pixels; the buttons sit 11 pixels down
    // into that strip.
    const int strip = height() - kStripHeight;
    sg->setGeometry(0, 0, width(), strip);
    bitbtn1->setGeometry(12, strip + 11, 69, 23);
    bitbtn2->setGeometry(92, strip + 11, 69, 23);
    Label1->move(168, strip + 16);
    Label1->adjustSize();
    FitColumns();
}

void TFSELstringhe::FitColumns() {
    sg->setColumnWidth(0, 40);
    // A grid 496 pixels wide gives the string column 426; the max keeps a very narrow grid from
    // getting a negative width.
    sg->setColumnWidth(1, std::max(0, sg->width() - 70));
}

void TFSELstringhe::FormShow() {
    // While the grid is rebuilt, clear and setCurrentCell would otherwise call sgSelectCell; that
    // is why the label is set by hand further down.
    const QSignalBlocker block(sg);
    sg->clear();
    sg->setColumnCount(2);
    sg->setRowCount(kStringRows);
    sg->setHorizontalHeaderLabels({"Index", "String"});
    // The columns are made here, after the resize of the first show.
    FitColumns();
    for (int i = 0; i < kStringRows; ++i) {
        // The index column stands fixed, like a title column.
        auto* index = new QTableWidgetItem(QString::number(i));
        // With only the enabled flag, the index cells can be neither selected nor edited.
        index->setFlags(Qt::ItemIsEnabled);
        index->setBackground(palette().color(QPalette::Button));
        sg->setItem(i, 0, index);
        sg->setItem(i, 1, new QTableWidgetItem());
    }
    if (FileExists(StringsFilePath)) {
        try {
            // The rows are filled only once the whole file has been read, so a read that fails
            // leaves every string cell empty.
            const auto strings = ReadStringsFile(StringsFilePath);
            // A file with more strings than rows shows the first ones.
            for (std::size_t i = 0; i < strings.size() && i < kStringRows; ++i)
                sg->item(static_cast<int>(i), 1)->setText(QString::fromStdString(strings[i]));
        } catch (const std::exception&) {
            CurrentPrompts().Message(this, kMsgStringsUnreadable);
        }
    } else {
        CurrentPrompts().Message(this, kMsgStringsNotFound);
    }
    // An index out of range, such as 1500, shows row 999; SelectedStringIndex itself keeps 1500
    // until the user picks a row.
    const int row = std::clamp(SelectedStringIndex, 0, kStringRows - 1);
    sg->setCurrentCell(row, 1);
    Label1->setText("Sel str: " + QString::number(row));
    Label1->adjustSize();
}

void TFSELstringhe::sgSelectCell(int row) {
    SelectedStringIndex = row;
    Label1->setText("Sel str: " + QString::number(row));
    Label1->adjustSize();
}

} // namespace gw
