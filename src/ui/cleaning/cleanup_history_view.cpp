#include "ui/cleaning/cleanup_history_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/icon_registry.h"
#include "app/kit/platform_terms.h"
#include "app/kit/reveal_button.h"
#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/themed_color.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "app/user_writes.h"
#include "platform/trash.h"
#include "ui/cleaning/cleanup_history_texts.h"

namespace morvantide::ui {
namespace {

constexpr int kSymbolFrameWidth = 26;
constexpr int kSymbolSize = 18;
constexpr int kNameSpacing = 4;
// Around an entry's row: above and below it, and at its end.
constexpr int kEntryMargin = 6;
constexpr int kEntryEndMargin = 8;
constexpr int kLineSpacing = 2;
constexpr int kColumnSpacing = 6;

using View = CleanupHistoryView;

QFont sourceFont() {
  QFont font = app::Typography::font(app::TextStyle::body);
  font.setWeight(QFont::Medium);
  return font;
}

// Paints an entry's row: the source's symbol, the source over the date, and at the end the count
// and size of what was moved; and the moved items' names under their entry in the caption style
// and the secondary colour. Colours are taken from the palette each time, so that a change of
// appearance reaches them.
class HistoryDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.parent().isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    painter->save();
    const QRect area = option.rect.adjusted(0, kEntryMargin, -kEntryEndMargin, -kEntryMargin);
    const QRect symbol(area.left() + (kSymbolFrameWidth - kSymbolSize) / 2, area.center().y() - kSymbolSize / 2 + 1,
                       kSymbolSize, kSymbolSize);
    const auto symbolName = index.data(View::symbolRole).toString().toStdString();
    const auto tint = static_cast<engine::PaletteColor>(index.data(View::tintRole).toInt());
    app::IconRegistry::tintedIcon(symbolName, app::ThemedColor(tint).resolve()).paint(painter, symbol);

    const QFont source = sourceFont();
    const QFont caption = app::Typography::font(app::TextStyle::caption);
    const QFontMetrics sourceMetrics(source);
    const QFontMetrics captionMetrics(caption);
    const QString summary = index.data(View::summaryRole).toString();
    const int summaryWidth = captionMetrics.horizontalAdvance(summary);
    const QRect summaryRect(area.right() - summaryWidth, area.top(), summaryWidth, area.height());
    const int textLeft = area.left() + kSymbolFrameWidth + kColumnSpacing;
    const int textWidth = std::max(0, summaryRect.left() - kColumnSpacing - textLeft);
    const int textHeight = sourceMetrics.height() + kLineSpacing + captionMetrics.height();
    const int top = area.top() + (area.height() - textHeight) / 2;
    const QColor primary = app::Typography::foreground(app::Foreground::primary, option.palette);
    const QColor secondary = app::Typography::foreground(app::Foreground::secondary, option.palette);

    painter->setFont(source);
    painter->setPen(primary);
    painter->drawText(QRect(textLeft, top, textWidth, sourceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      sourceMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(QRect(textLeft, top + sourceMetrics.height() + kLineSpacing, textWidth, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(View::dateRole).toString(), Qt::ElideRight, textWidth));
    painter->drawText(summaryRect, Qt::AlignRight | Qt::AlignVCenter, summary);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.parent().isValid()) {
      // The names stand a little apart, as lines of their own.
      size.rheight() += kNameSpacing;
      return size;
    }
    const int text = QFontMetrics(sourceFont()).height() + kLineSpacing +
                     QFontMetrics(app::Typography::font(app::TextStyle::caption)).height();
    size.setHeight(2 * kEntryMargin + std::max(kSymbolSize, text));
    return size;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.parent().isValid()) return;
    option->font = app::Typography::font(app::TextStyle::caption);
    option->fontMetrics = QFontMetrics(option->font);
    option->palette.setColor(QPalette::Text, app::Typography::foreground(app::Foreground::secondary, option->palette));
  }
};

QPushButton* headerButton(const QString& text, std::string_view symbol, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(app::IconRegistry::icon(symbol), text, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

CleanupHistoryView::CleanupHistoryView(const app::ScreenServices& services, QWidget* parent)
    : app::ListScreenFrame(QStringLiteral("History"),
                           QStringLiteral("Every Trash-move Morvantide has made, with what was moved and when \u2014 "
                                          "so if something breaks days later, you know exactly where to look."),
                           parent),
      services_(services) {
  setObjectName(QStringLiteral("cleanupHistoryView"));

  // The title shares its row with the two buttons, at its end.
  auto* titleRow = new QHBoxLayout;
  header()->removeWidget(title());
  titleRow->addWidget(title());
  titleRow->addStretch(1);
  auto* exportButton = headerButton(QStringLiteral("Export"), "square.and.arrow.up", QStringLiteral("exportButton"), this);
  auto* trashButton = headerButton(QStringLiteral("Open Trash"), "trash", QStringLiteral("openTrashButton"), this);
  trashButton->setAccessibleName(QStringLiteral("Open Trash folder"));
  titleRow->addWidget(exportButton);
  titleRow->addWidget(trashButton);
  header()->insertLayout(0, titleRow);
  notSavedNote_ = new app::StyledLabel(QString(), app::TextStyle::caption, app::Foreground::primary, this);
  notSavedNote_->setObjectName(QStringLiteral("historyNotSavedNote"));
  notSavedNote_->setTint(app::VeskPalette::garnet);
  notSavedNote_->setWordWrap(true);
  notSavedNote_->hide();
  header()->addWidget(notSavedNote_);
  connect(exportButton, &QPushButton::clicked, this, &CleanupHistoryView::exportHistory);
  connect(trashButton, &QPushButton::clicked, this, &CleanupHistoryView::openTrash);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("historyList"));
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(title()->text());
  // Out of sight until the content area takes it.
  list_->hide();
  list_->setHeaderHidden(true);
  list_->setColumnCount(1);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setUniformRowHeights(false);
  list_->setExpandsOnDoubleClick(false);
  list_->setItemDelegate(new HistoryDelegate(list_));
  connect(list_, &QTreeWidget::itemExpanded, this, &CleanupHistoryView::addNames);
  // A click anywhere on an entry's row opens or closes it.
  connect(list_, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) {
    if (item->parent() == nullptr) item->setExpanded(!item->isExpanded());
  });

  load_ = services_.jobs.run(
      this,
      [&history = services_.cleanupHistory, makeOwners = services_.makeItemOwners](std::stop_token) {
        Loaded loaded{history.recentEntries(entryLimit), {}, history.notSaved()};
        // Named as the cleaning lists name them, each entry a list of its own.
        const auto owners = makeOwners();
        for (const auto& entry : loaded.entries) {
          loaded.names.push_back(
              owners->names(std::vector<std::filesystem::path>(entry.itemNames.begin(), entry.itemNames.end())));
        }
        return loaded;
      },
      [this](Loaded loaded) { showEntries(std::move(loaded)); });
}

CleanupHistoryView::~CleanupHistoryView() { load_.requestStop(); }

void CleanupHistoryView::showEntries(Loaded loaded) {
  entries_ = std::move(loaded.entries);
  names_ = std::move(loaded.names);
  list_->clear();
  // A history that could not be saved is not "nothing cleaned": the cleans that failed for a full
  // disk are the very ones it could not keep.
  const auto notSaved = loaded.notSaved ? std::optional(historyNotSavedText(*loaded.notSaved)) : std::nullopt;
  notSavedNote_->setText(notSaved.value_or(QString()));
  notSavedNote_->setVisible(notSaved && !entries_.empty());
  if (entries_.empty()) {
    showEmpty(notSaved.value_or(
        QStringLiteral("Nothing's been cleaned yet \u2014 once you run Smart Clean, Deep Clean, App Uninstaller, "
                       "or the file finders, what was moved to the Trash shows up here.")));
    return;
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(entries_.size()));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& entry = entries_[i];
    const auto source = historySource(entry.source);
    // The stored label as this desktop names the feature ("Menu Bar Quick Clean" is the tray's).
    const QString sourceText = app::toQString(app::adaptToPlatform(entry.source));
    auto* item = new QTreeWidgetItem(QStringList{sourceText});
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(i));
    item->setData(0, dateRole, app::abbreviatedDateTimeText(entry.date));
    item->setData(0, summaryRole, historySummaryText(entry));
    item->setData(0, symbolRole, app::toQString(source.symbol));
    item->setData(0, tintRole, static_cast<int>(source.tint));
    item->setData(0, Qt::AccessibleTextRole,
                  QStringLiteral("%1, %2, %3")
                      .arg(sourceText, app::abbreviatedDateTimeText(entry.date), historySummaryText(entry)));
    // Its names become rows when it is first opened.
    if (!entry.itemNames.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    items.push_back(item);
  }
  list_->addTopLevelItems(items);
  showContent(list_);
}

void CleanupHistoryView::addNames(QTreeWidgetItem* item) {
  if (item->parent() != nullptr || item->childCount() > 0) return;
  const auto index = item->data(0, Qt::UserRole).toULongLong();
  if (index >= entries_.size()) return;
  // The full path, where the entry keeps one, on hover.
  const auto& stored = entries_[index].itemNames;
  const auto& shown = names_[index];
  QList<QTreeWidgetItem*> names;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    auto* child = new QTreeWidgetItem(QStringList{app::toQString(shown[i])});
    child->setFlags(Qt::ItemIsEnabled);
    if (shown[i] != stored[i]) {
      // Said by a screen reader after the name, as the tooltip shows it.
      child->setToolTip(0, app::toQString(stored[i]));
      child->setData(0, Qt::AccessibleDescriptionRole, app::toQString(stored[i]));
    }
    names.push_back(child);
  }
  item->addChildren(names);
}

void CleanupHistoryView::exportHistory() {
  // The file holds what the list shows, as it stands when the button is pressed.
  auto text = historyExportText(entries_);
  const auto today = services_.environment.toLocalTime(services_.environment.now());
  services_.fileChooser.chooseSaveDestination(
      this, QStringLiteral("Export"), services_.environment.homeDirectory(), historyExportFileName(today),
      [this, text = std::move(text)](std::filesystem::path file) {
        // Written to the end even when the screen is left meanwhile. A failed write leaves the
        // destination as it was, and the user is told why.
        services_.jobs.run(
            this,
            [&fs = services_.fileSystem, file, text](std::stop_token) -> std::optional<Error> {
              const auto status = platform::writeFileAtomically(fs, file, std::string_view(text.constData(), text.size()));
              if (!status) return status.error();
              return std::nullopt;
            },
            [this, file](const std::optional<Error>& failure) {
              if (failure) {
                app::tellWriteFailed(this, QStringLiteral("The history could not be exported."),
                                     app::fileNotWritten(file, *failure));
              }
            });
      });
}

void CleanupHistoryView::openTrash() {
  app::showFolderInFileManager(this, services_.workspace, "trash:///",
                               platform::homeTrashDirectory(services_.environment) / "files");
}

}  // namespace morvantide::ui
