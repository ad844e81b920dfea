#include "ui/cleaning/cleanup_history_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "app/icon_registry.h"
#include "app/styled_label.h"
#include "app/symbol_view.h"
#include "app/text_formats.h"
#include "app/user_writes.h"
#include "app/vesk_palette.h"
#include "platform/trash.h"
#include "ui/cleaning/cleanup_history_texts.h"

namespace morvantide::ui {
namespace {

constexpr int kSymbolFrameWidth = 26;
constexpr int kSymbolSize = 18;
constexpr int kNameSpacing = 4;

// The label of an entry's row: the source's symbol, the source over the date, and at the end
// the count and size of what was moved. Clicks pass through to the list, which opens the row.
class EntryLabel final : public QWidget {
 public:
  EntryLabel(const engine::CleanupHistoryEntry& entry, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("historyEntry"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto source = historySource(entry.source);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 8, 6);
    auto* symbolFrame = new QWidget(this);
    symbolFrame->setFixedWidth(kSymbolFrameWidth);
    auto* symbolColumn = new QVBoxLayout(symbolFrame);
    symbolColumn->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new app::SymbolView(source.symbol, app::ThemedColor(source.tint), kSymbolSize, symbolFrame);
    symbol->setObjectName(QStringLiteral("historySymbol"));
    symbolColumn->addWidget(symbol, 0, Qt::AlignCenter);
    row->addWidget(symbolFrame);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* sourceLabel = plainLabel(app::toQString(entry.source), app::TextStyle::body, app::Foreground::primary);
    sourceLabel->setObjectName(QStringLiteral("historySource"));
    sourceLabel->setWeight(QFont::Medium);
    auto* date = plainLabel(app::abbreviatedDateTimeText(entry.date), app::TextStyle::caption,
                            app::Foreground::secondary);
    date->setObjectName(QStringLiteral("historyDate"));
    texts->addWidget(sourceLabel);
    texts->addWidget(date);
    row->addLayout(texts);
    row->addStretch(1);
    auto* summary = plainLabel(historySummaryText(entry), app::TextStyle::caption, app::Foreground::secondary);
    summary->setObjectName(QStringLiteral("historySummary"));
    row->addWidget(summary);
  }

 private:
  app::StyledLabel* plainLabel(const QString& text, app::TextStyle style, app::Foreground level) {
    auto* label = new app::StyledLabel(text, style, level, this);
    // Names and labels are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
  }
};

// Draws the moved items' names under their entry in the caption style and the secondary colour,
// taken from the palette each time, so that a change of appearance reaches them.
class ItemNameDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.parent().isValid()) return;
    option->font = app::Typography::font(app::TextStyle::caption);
    option->fontMetrics = QFontMetrics(option->font);
    option->palette.setColor(QPalette::Text, app::Typography::foreground(app::Foreground::secondary, option->palette));
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The names stand a little apart, as lines of their own.
    if (index.parent().isValid()) size.rheight() += kNameSpacing;
    return size;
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
  connect(exportButton, &QPushButton::clicked, this, &CleanupHistoryView::exportHistory);
  connect(trashButton, &QPushButton::clicked, this, &CleanupHistoryView::openTrash);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("historyList"));
  // Out of sight until the content area takes it.
  list_->hide();
  list_->setHeaderHidden(true);
  list_->setColumnCount(1);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setUniformRowHeights(false);
  list_->setExpandsOnDoubleClick(false);
  list_->setItemDelegate(new ItemNameDelegate(list_));
  // A click anywhere on an entry's row opens or closes it.
  connect(list_, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) {
    if (item->parent() == nullptr) item->setExpanded(!item->isExpanded());
  });

  load_ = services_.jobs.run(
      this, [&history = services_.cleanupHistory](std::stop_token) { return history.recentEntries(entryLimit); },
      [this](std::vector<engine::CleanupHistoryEntry> entries) { showEntries(std::move(entries)); });
}

CleanupHistoryView::~CleanupHistoryView() { load_.requestStop(); }

void CleanupHistoryView::showEntries(std::vector<engine::CleanupHistoryEntry> entries) {
  entries_ = std::move(entries);
  list_->clear();
  if (entries_.empty()) {
    showEmpty(QStringLiteral("Nothing's been cleaned yet \u2014 once you run Smart Clean, Deep Clean, App Uninstaller, "
                             "or the file finders, what was moved to the Trash shows up here."));
    return;
  }
  for (const auto& entry : entries_) {
    auto* item = new QTreeWidgetItem(list_);
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(entry.id));
    for (const auto& name : entry.itemNames) {
      auto* child = new QTreeWidgetItem(item, QStringList{app::toQString(name)});
      child->setFlags(Qt::ItemIsEnabled);
    }
    list_->setItemWidget(item, 0, new EntryLabel(entry, list_));
  }
  showContent(list_);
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
  services_.workspace.showFolder("trash:///", platform::homeTrashDirectory(services_.environment) / "files");
}

}  // namespace morvantide::ui
