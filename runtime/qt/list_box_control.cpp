// List boxes: one column of the bound in-memory list's lines, indented as
// the format says; a line wider than the list ends in an ellipsis at the
// right edge, so a wider list shows more. A vertical scroll bar only.
// Registered alert keys are not processed by the list: each raises an
// alert-key event with its code.
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <QListView>
#include <QStyledItemDelegate>

#include "runtime/events.h"
#include "runtime/list_source.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/list_format.h"

namespace quillet::runtime::qt {
namespace {

// Presents a ListSource as a flat Qt model. The source is not owned, so it must outlive its use
// here or be replaced through setSource; without one the list is empty.
class SourceModel : public QAbstractListModel {
 public:
  void setSource(const ListSource* source) {
    beginResetModel();
    source_ = source;
    endResetModel();
  }
  // The source pointer stays the same; the reset makes the view read the row count and texts
  // again. It also loses the view's current row, which refresh puts back.
  void reload() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override {
    // A valid parent is a row of the list, and rows have no children.
    return parent.isValid() || !source_ ? 0 : int(source_->rowCount());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!source_ || role != Qt::DisplayRole) return {};
    // Sources count rows from 1 and Qt from 0, so the first row asks for text 1.
    return toQt(source_->rowText(index.row() + 1));
  }

 private:
  const ListSource* source_ = nullptr;
};

class IndentDelegate : public QStyledItemDelegate {
 public:
  IndentDelegate(int indent, QObject* parent) : QStyledItemDelegate(parent), indent_(indent) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base class fills in the whole option, so the elide mode has to be set after it.
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideRight;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    // Moves just the left edge. The right edge stays put, so an indented line is cut off at the
    // same place as one without indent.
    shifted.rect.adjust(indent_, 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
  }

 private:
  int indent_;
};

// QObject is a base so that the control can serve as event filter for its own view. programmatic_
// is set around changes made by the program, so that they do not come back as selection events.
class ListBoxControl : public Control, public QObject {
 public:
  ListBoxControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    view_ = new QListView(host.client());
    model_ = new SourceModel;
    // setModel does not take ownership; the view deletes the model as its child, and the delegate
    // below is handled the same way.
    model_->setParent(view_);
    view_->setModel(model_);
    view_->setUniformItemSizes(true);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(d.vscroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListFormat format = parseListFormat(d.format);
    view_->setItemDelegate(new IndentDelegate(host.units().x(format.indent), view_));
    // Keys arrive at the view but mouse clicks at its viewport, so both are filtered.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // Must follow setModel, which gives the view a new selection model.
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, [this] {
      if (!programmatic_) raise(event::NewSelection);
    });
    place(view_);
  }

  void bind(std::span<const Binding> bindings) override {
    Control::bind(bindings);
    // The first binding supplies the lines; with no bindings the present source stays.
    if (!bindings.empty()) model_->setSource(bindings[0].listSource());
  }
  void setListSource(const ListSource* source) override {
    programmatic_ = true;
    model_->setSource(source);
    programmatic_ = false;
  }
  void refresh() override {
    // The row is read before the reload, which clears it. It is restored if it still exists: with
    // row index 4 current and four lines left, nothing is selected again.
    int row = view_->currentIndex().row();
    programmatic_ = true;
    model_->reload();
    if (row >= 0 && row < model_->rowCount({})) view_->setCurrentIndex(model_->index(row));
    programmatic_ = false;
  }
  std::int32_t choice() const override {
    QModelIndex current = view_->currentIndex();
    // Choices count from 1, and 0 means that no line is current.
    return current.isValid() ? current.row() + 1 : 0;
  }
  void select(std::int32_t start, std::int32_t end) override {
    Control::select(start, end);
    // A start outside the list leaves the current line as it was. Start 3 selects model row 2; the
    // end is passed to the base class but does not affect the view.
    if (start < 1 || start > model_->rowCount({})) return;
    programmatic_ = true;
    view_->setCurrentIndex(model_->index(start - 1));
    view_->scrollTo(model_->index(start - 1));
    programmatic_ = false;
  }

 protected:
  // Returning true keeps a registered key or double click from the view. Returning false lets the
  // view handle it as usual, which covers unregistered alert keys too.
  bool eventFilter(QObject* watched, QEvent* event) override {
    int key = 0;
    if (watched == view_ && event->type() == QEvent::KeyPress) {
      key = alertCode(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      key = key::MouseLeft2;
    }
    // Zero stands for an event that has no alert code, so it is ruled out before the registered
    // keys are searched.
    if (key == 0 || !registered(key)) return false;
    raise(event::AlertKey, key);
    return true;
  }

 private:
  static int alertCode(int qtKey) {
    switch (qtKey) {
      case Qt::Key_Return:
      case Qt::Key_Enter: return key::Enter;
      case Qt::Key_Insert: return key::Insert;
      case Qt::Key_Delete: return key::Delete;
      default: return 0;
    }
  }
  bool registered(int key) const {
    const auto& keys = description().alertKeys;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }

  QListView* view_;
  SourceModel* model_;
  bool programmatic_ = false;
};

}  // namespace

std::unique_ptr<Control> makeListBox(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<ListBoxControl>(d, host);
}

}  // namespace quillet::runtime::qt
