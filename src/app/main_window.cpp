#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/kit/icon_registry.h"
#include "app/kit/screen_room.h"
#include "app/kit/text_formats.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "platform/free_memory.h"

namespace morvantide::app {
namespace {

constexpr int kSectionRole = Qt::UserRole;
constexpr int kHeaderRole = Qt::UserRole + 1;
constexpr int kSidebarWidth = 240;
constexpr int kSidebarIconSize = 18;
const QString kBackToDashboard = QStringLiteral("Back to Dashboard");

// The window's accent: the palette's gold, as a fill that text reads well on.
QColor accentFill() { return VeskPalette::legibleFill(VeskPalette::gold()); }

// A pane filled with the application background, read when painted. `onFirstPaint` runs once,
// as the pane is first painted.
class BackgroundPane final : public QWidget {
 public:
  explicit BackgroundPane(QWidget* parent, std::function<void()> onFirstPaint = {})
      : QWidget(parent), onFirstPaint_(std::move(onFirstPaint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), VeskPalette::appBackground());
    if (onFirstPaint_) std::exchange(onFirstPaint_, nullptr)();
  }

 private:
  std::function<void()> onFirstPaint_;
};

// The sidebar's header: the application's icon, 60 pixels square with rounded corners, at the
// leading edge. The whole header is the button.
class BrandHeader final : public QAbstractButton {
 public:
  static constexpr int iconSize = 60;
  static constexpr int inset = 14;
  static constexpr qreal cornerRadius = 13;

  explicit BrandHeader(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("brandHeader"));
    setToolTip(kBackToDashboard);
    setAccessibleName(kBackToDashboard);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override { return {iconSize + 2 * inset, iconSize + 2 * inset}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), VeskPalette::appBackground());
    const QRectF frame(inset, inset, iconSize, iconSize);
    QPainterPath clip;
    clip.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    // Stretched to fill the frame, whatever the icon's own proportions.
    const QPixmap pixmap = IconRegistry::brandPixmap(iconSize, devicePixelRatioF());
    painter.drawPixmap(frame, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
  }
};

// Draws the group headers of the section list as plain titles; the rows as the style does.
class SectionDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!index.data(kHeaderRole).toBool()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->save();
    QFont font = Typography::font(TextStyle::subheadline);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    // A header is a disabled item (the keyboard passes over it) but is not drawn as one.
    QPalette palette = option.palette;
    palette.setCurrentColorGroup(QPalette::Active);
    painter->setPen(Typography::foreground(Foreground::secondary, palette));
    painter->drawText(option.rect.adjusted(10, 0, -8, -5), Qt::AlignLeft | Qt::AlignBottom,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(index.data(kHeaderRole).toBool() ? 28 : std::max(size.height(), 26));
    return size;
  }
};

}  // namespace

MainWindow::MainWindow(const ScreenServices& services, std::span<const ScreenRow> screens, Tasks tasks,
                       QWidget* parent)
    : QMainWindow(parent), services_(services), screens_(screens), tasks_(std::move(tasks)) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Morvantide"));
  // No smaller than the widest screen needs, but never larger than the screen it is on: a
  // screen that does not fit then scrolls, and every button stays in reach.
  windowRoom(this, QSize(smallestWidth, smallestHeight));
  // The sidebar's symbols, in their colours and in the colour of a selected row, and its header's
  // icon are drawn on another thread while the window is made, ready for its first frame.
  std::vector<IconRegistry::TintedSymbol> sidebarSymbols;
  for (const auto section : allCases<SidebarSection>()) {
    for (const auto& colour : {VeskPalette::color(accentColor(section)), VeskPalette::textOn(accentFill())}) {
      sidebarSymbols.push_back({systemImage(section), colour, kSidebarIconSize});
    }
  }
  IconRegistry::prepare(sidebarSymbols, devicePixelRatioF());
  IconRegistry::prepareBrandPixmap(BrandHeader::iconSize, devicePixelRatioF());

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splitView"));
  splitter->setChildrenCollapsible(false);
  splitter->setHandleWidth(1);

  auto* sidebar = new BackgroundPane(splitter);
  sidebar->setObjectName(QStringLiteral("sidebar"));
  buildSidebar(sidebar);

  // The screen's pane is painted with the window's first frame; the signal comes once that
  // frame is on the display.
  auto* detail = new BackgroundPane(splitter, [this] {
    QMetaObject::invokeMethod(this, &MainWindow::firstFramePainted, Qt::QueuedConnection);
  });
  detail->setObjectName(QStringLiteral("detailPane"));
  auto* detailLayout = new QVBoxLayout(detail);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  // A screen fills the pane and scrolls where it needs more height than the window gives it (its
  // lists scroll by themselves and never need this); the pane's background shows through.
  screenScroll_ = new QScrollArea(detail);
  screenScroll_->setObjectName(QStringLiteral("screenScroll"));
  screenScroll_->setWidgetResizable(true);
  screenScroll_->setFrameShape(QFrame::NoFrame);
  screenScroll_->viewport()->setAutoFillBackground(false);
  detailLayout->addWidget(screenScroll_);
  // A control that takes the focus comes into view, however it took it: by the keyboard, by a
  // screen reader, or by its screen. On a small screen it may lie below the pane's lower edge,
  // and in a screen that scrolls by itself, below that screen's edge too: each scrolling area
  // around it brings it into view, the innermost first.
  connect(qApp, &QApplication::focusChanged, screenScroll_, [this](QWidget*, QWidget* now) {
    if (now == nullptr || !isAncestorOf(now)) return;
    for (QWidget* up = now->parentWidget(); up != nullptr && up != this; up = up->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(up);
      if (area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(now)) {
        area->ensureWidgetVisible(now);
      }
    }
  });

  splitter->addWidget(sidebar);
  splitter->addWidget(detail);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({kSidebarWidth, smallestWidth - kSidebarWidth});
  setCentralWidget(splitter);

  connect(&navigator_, &AppNavigator::selectionChanged, this, &MainWindow::followSelection);
  applyTint();
  refreshSymbols();
  followSelection(navigator_.selection());
}

MainWindow::~MainWindow() {
  // The window's work ends with it; results still on their way are dropped with the window.
  for (const auto& job : jobs_) job.requestStop();
}

void MainWindow::buildSidebar(QWidget* sidebar) {
  sidebar->setMinimumWidth(200);
  sidebar->setMaximumWidth(320);
  auto* column = new QVBoxLayout(sidebar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new BrandHeader(sidebar);
  connect(header, &QAbstractButton::clicked, this, [this] { navigator_.go(SidebarSection::dashboard); });
  column->addWidget(header);
  // The way back to the Dashboard from any other screen sits at the header's trailing edge, in the
  // window's top corner beside the screens: the window keeps no toolbar, which would take a strip
  // of every screen for one button. It names where it leads: the Dashboard's gauge alone, drawn
  // this small, reads as a question mark.
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(BrandHeader::iconSize + BrandHeader::inset + 8, BrandHeader::inset,
                                BrandHeader::inset, BrandHeader::inset);
  headerRow->addStretch(1);
  backButton_ = new QToolButton(header);
  backButton_->setObjectName(QStringLiteral("backToDashboardButton"));
  backButton_->setText(toQString(rawValue(SidebarSection::dashboard)));
  backButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  backButton_->setToolTip(kBackToDashboard);
  backButton_->setAccessibleName(kBackToDashboard);
  backButton_->setAutoRaise(true);
  backButton_->setIconSize(QSize(kSidebarIconSize, kSidebarIconSize));
  connect(backButton_, &QToolButton::clicked, this, [this] { navigator_.go(SidebarSection::dashboard); });
  headerRow->addWidget(backButton_, 0, Qt::AlignVCenter);

  auto* divider = new QFrame(sidebar);
  divider->setObjectName(QStringLiteral("sidebarDivider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);
  column->addWidget(divider);

  sectionList_ = new QListWidget(sidebar);
  sectionList_->setObjectName(QStringLiteral("sectionList"));
  sectionList_->setSelectionMode(QAbstractItemView::SingleSelection);
  sectionList_->setFrameShape(QFrame::NoFrame);
  sectionList_->setIconSize(QSize(kSidebarIconSize, kSidebarIconSize));
  sectionList_->setItemDelegate(new SectionDelegate(sectionList_));
  sectionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list shows the sidebar's background through it.
  QPalette listPalette = sectionList_->palette();
  listPalette.setColor(QPalette::Base, Qt::transparent);
  sectionList_->setPalette(listPalette);
  sectionList_->viewport()->setAutoFillBackground(false);

  for (const auto& group : groupedSections()) {
    auto* header = new QListWidgetItem(toQString(group.title), sectionList_);
    // Not selectable and passed over by the keyboard; the delegate draws it as a title.
    header->setFlags(Qt::NoItemFlags);
    header->setData(kHeaderRole, true);
    for (const auto section : group.sections) {
      auto* row = new QListWidgetItem(toQString(rawValue(section)), sectionList_);
      row->setData(kSectionRole, static_cast<int>(section));
      row->setData(Qt::AccessibleTextRole, toQString(rawValue(section)));
    }
  }
  connect(sectionList_, &QListWidget::itemSelectionChanged, this, &MainWindow::onListSelectionChanged);
  column->addWidget(sectionList_, 1);
}

void MainWindow::onListSelectionChanged() {
  if (syncingList_) return;
  const auto selected = sectionList_->selectedItems();
  if (selected.isEmpty()) {
    navigator_.setSelection(std::nullopt);
  } else {
    navigator_.setSelection(static_cast<SidebarSection>(selected.front()->data(kSectionRole).toInt()));
  }
}

void MainWindow::followSelection(std::optional<SidebarSection> selection) {
  backButton_->setVisible(selection != SidebarSection::dashboard);
  highlight(selection);
  const auto section = selection.value_or(SidebarSection::dashboard);
  if (section != shown_ || screen_ == nullptr) showScreen(section);
}

void MainWindow::highlight(std::optional<SidebarSection> selection) {
  syncingList_ = true;
  QListWidgetItem* wanted = nullptr;
  for (int i = 0; selection && i < sectionList_->count(); ++i) {
    auto* item = sectionList_->item(i);
    if (!item->data(kHeaderRole).toBool() && item->data(kSectionRole).toInt() == static_cast<int>(*selection)) {
      wanted = item;
    }
  }
  if (wanted == nullptr) {
    sectionList_->clearSelection();
  } else if (!wanted->isSelected() || sectionList_->selectedItems().size() != 1) {
    sectionList_->setCurrentItem(wanted, QItemSelectionModel::ClearAndSelect);
    // Before the first show the list has no size yet, and would scroll its first header away.
    if (sectionList_->isVisible()) {
      // The row's group header comes into view with it where the list has room for both.
      for (int row = sectionList_->row(wanted); row >= 0; --row) {
        if (sectionList_->item(row)->data(kHeaderRole).toBool()) {
          sectionList_->scrollToItem(sectionList_->item(row));
          break;
        }
      }
      sectionList_->scrollToItem(wanted);
    }
  }
  syncingList_ = false;
}

void MainWindow::showScreen(SidebarSection section) {
  if (screen_ != nullptr) {
    screenScroll_->takeWidget();
    screen_->hide();
    // What the screen held goes back to the system once it is gone, not only to the heap. Queued,
    // so that a screen that goes with the window starts nothing for a window being destroyed.
    connect(screen_, &QObject::destroyed, this, [this] {
      QMetaObject::invokeMethod(
          this, [this] { services_.jobs.run(this, [](std::stop_token) { platform::returnFreeMemory(); }, [] {}); },
          Qt::QueuedConnection);
    });
    screen_->deleteLater();
    screen_ = nullptr;
  }
  shown_ = section;
  QWidget* screen = nullptr;
  if (const auto* build = findScreenBuilder(screens_, section); build != nullptr && *build) {
    screen = (*build)(services_, navigator_);
  }
  if (screen == nullptr) {
    qWarning("No screen is built for the section \"%s\".", std::string(rawValue(section)).c_str());
    screen = new QWidget;
  }
  screen_ = screen;
  screenScroll_->setWidget(screen);
  // The scroll area would fill the screen with the window colour over the pane's own.
  screen->setAutoFillBackground(false);
  screen->show();
}

void MainWindow::refreshSymbols() {
  for (int i = 0; i < sectionList_->count(); ++i) {
    auto* item = sectionList_->item(i);
    if (item->data(kHeaderRole).toBool()) continue;
    const auto section = static_cast<SidebarSection>(item->data(kSectionRole).toInt());
    item->setIcon(IconRegistry::tintedIcon(systemImage(section), VeskPalette::color(accentColor(section)),
                                           sectionList_->palette().color(QPalette::HighlightedText)));
  }
  backButton_->setIcon(IconRegistry::tintedIcon(systemImage(SidebarSection::dashboard),
                                                palette().color(QPalette::ButtonText)));
}

void MainWindow::applyTint() {
  // The window's accent is the palette's gold: the selected section and every control that
  // shows the accent, with text on it that reads well. Set only when it differs, since setting it
  // is itself a palette change.
  const QColor gold = accentFill();
  if (palette().color(QPalette::Active, QPalette::Highlight) == gold) return;
  QPalette tinted = palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    tinted.setColor(group, QPalette::Highlight, gold);
    tinted.setColor(group, QPalette::HighlightedText, VeskPalette::textOn(gold));
  }
  setPalette(tinted);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (started_) return;
  started_ = true;
  if (tasks_.launch) jobs_.push_back(services_.jobs.run(this, tasks_.launch, [] {}));
  for (const auto& task : tasks_.whileOpen) {
    if (task) jobs_.push_back(services_.jobs.run(this, task, [] {}));
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  emit closed();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Symbols are drawn in colours of the current appearance.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    applyTint();
    refreshSymbols();
  }
}

}  // namespace morvantide::app
