/*
 * Edits a page as it looks while its source text stays the master. render() hands the text to the
 * engine and builds a SourceMap of it; a script in the page reports selections as node paths,
 * which the map turns into bytes. Keys change the source first; an edit inside one text then goes
 * to the page through setText, any other renders again. ownEdit_ marks changes that come from
 * here, so that the source's notifications do not echo back. Without map_ there is no page to
 * edit.
 */
#include "host/preview/design_view.h"

#include "platform/errors.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fphost {

namespace {

using nlohmann::json;

constexpr const char* kLineBreak = "<br>";
constexpr const char* kNoSuchText = "The design view shows no occurrence ";
constexpr const char* kOfText = " of the text ";
constexpr const char* kNotShown = "The page is not in the Design view.";
constexpr const char* kNoElementMatches = "No element shown in the design view matches the selector ";
// A change of the text from elsewhere (the source pane, an undo, an add-in's paste) is rendered
// once it pauses this long.
constexpr int kRenderAfterChangeMs = 120;
constexpr const char* kTagBarName = "DesignTags";
// Added to the double click interval so that a click falls clearly outside it.
constexpr qint64 kClickApartMs = 50;

// The keys that move the caret, by the names the automation gives them.
struct CaretKey {
    const char* name;
    Qt::Key key;
};
// The script below handles the same names in its `moves` and `pages` tables; a key added here
// needs an entry there.
constexpr CaretKey kCaretKeys[] = {{"ArrowLeft", Qt::Key_Left}, {"ArrowRight", Qt::Key_Right},
                                   {"ArrowUp", Qt::Key_Up},     {"ArrowDown", Qt::Key_Down},
                                   {"Home", Qt::Key_Home},      {"End", Qt::Key_End},
                                   {"PageUp", Qt::Key_PageUp},  {"PageDown", Qt::Key_PageDown}};

// Runs in the host's own world from the document's creation. The block around the caret is made
// editable so that the engine shows the caret there, but the engine edits nothing itself: every
// edit comes from the text. Places are paths of child indices with each node's name, as the source
// map finds them.
constexpr const char* kDesignScript = R"JS((() => {
  const post = m => console.log('fphost:' + JSON.stringify(m));
  const nameOf = n => n.nodeType === 1 ? n.localName : n.nodeType === 3 ? '#text'
                    : n.nodeType === 8 ? '#comment' : '#other';
  // Only the document's children are counted without its doctype.
  const counted = n => n.nodeType !== 10;
  const indexOf = n => {
    let i = 0;
    for (let s = n.previousSibling; s; s = s.previousSibling) if (counted(s)) ++i;
    return i;
  };
  const pathOf = n => {
    const path = [];
    for (; n && n.parentNode; n = n.parentNode) path.unshift([indexOf(n), nameOf(n)]);
    return path;
  };
  const nodeAt = path => {
    let n = document;
    for (const [i] of path) {
      n = n === document ? [...document.childNodes].filter(counted)[i] : n.childNodes[i];
      if (!n) return null;
    }
    return n;
  };
  // A DOM offset in a container counts its doctype; the host's does not.
  const offsetIn = (node, offset) => node === document
      ? [...document.childNodes].slice(0, offset).filter(n => n.nodeType !== 10).length : offset;
  const domOffset = (node, offset) => {
    if (node !== document) return offset;
    const all = [...document.childNodes];
    let seen = 0, i = 0;
    for (; i < all.length && seen < offset; ++i) if (all[i].nodeType !== 10) ++seen;
    return i;
  };
  const pointOf = (node, offset) => ({path: pathOf(node), offset: offsetIn(node, offset),
                                      data: node.nodeType === 3 ? node.data : null});
  const picked = new Set(['img', 'input', 'select', 'textarea', 'button', 'iframe', 'object', 'embed',
                          'video', 'audio', 'canvas', 'svg']);
  const pickedOf = t => {
    for (let n = t; n && n.nodeType === 1; n = n.parentNode) if (picked.has(n.localName)) return n;
    return null;
  };
  // Only the caret's block is editable, never the whole page: the engine's work for each edit
  // grows with the editable content around the caret. The block keeps the line breaking it
  // showed (the attribute brings its own) and no focus ring, so it renders and lays out as before;
  // a block the page made editable itself is left as it is.
  const pinned = ['overflow-wrap', 'line-break', 'outline-color', 'outline-style', 'outline-width', 'outline-offset'];
  let editable = null, itsStyle = null;
  const release = () => {
    if (!editable) return;
    held = tried = null;
    editable.removeAttribute('contenteditable');
    if (itsStyle === null) editable.removeAttribute('style'); else editable.setAttribute('style', itsStyle);
    editable = null;
  };
  // The shown block that holds `node`; none for a place between the body's blocks or outside the
  // body, where the whole page would have to be made editable (and then back again) at great cost.
  const blockOf = node => {
    if (node === document.body) return null;
    for (let n = node.nodeType === 1 ? node : node.parentNode; n && n !== document.documentElement; n = n.parentNode) {
      const display = getComputedStyle(n).display;
      if (!display.startsWith('inline') && display !== 'contents' && display !== 'none') return n;
    }
    return null;
  };
  // A keystroke in a block makes the engine lay out the block's parent again, and with it every
  // sibling: on a long page most of a keystroke's cost. A block that renders the same when laid
  // out on its own is held so while it is edited: its height pinned and its size and layout
  // contained, which adds no clip. Held only when nothing but its own lines decides its size,
  // nothing outside it is laid out around it and it paints nothing under its neighbours' overflow:
  // the containment makes it a formatting context and a stacking context of its own.
  let holding = true, held = null, heldStyle = null, heldLines = null, tried = null;
  const keywordOf = (element, property) => {
    const value = element.computedStyleMap().get(property);
    return value instanceof CSSKeywordValue ? value.value : value instanceof CSSNumericValue ? 'length' : 'other';
  };
  // A width that the containing block gives, not the content.
  const givenWidth = element => ['auto', 'length'].includes(keywordOf(element, 'width')) &&
      ['auto', 'length'].includes(keywordOf(element, 'min-width')) &&
      ['none', 'length'].includes(keywordOf(element, 'max-width'));
  const inFlow = (element, shown, displays) => displays.includes(shown.display) && shown.position === 'static' &&
      shown.float === 'none' && shown.writingMode === 'horizontal-tb' && shown.transform === 'none' &&
      shown.columnCount === 'auto' && shown.columnWidth === 'auto' && givenWidth(element);
  const ancestorsFlow = block => {
    for (let n = block.parentElement; n; n = n.parentElement)
      if (!inFlow(n, getComputedStyle(n), ['block', 'flow-root', 'list-item'])) return false;
    return true;
  };
  const paintsOnlyItsContent = shown => shown.backgroundColor === 'rgba(0, 0, 0, 0)' &&
      shown.backgroundImage === 'none' && shown.boxShadow === 'none' && shown.outlineStyle === 'none' &&
      ['Top', 'Right', 'Bottom', 'Left'].every(side => parseFloat(shown['border' + side + 'Width']) === 0) &&
      ['Top', 'Right', 'Bottom', 'Left'].every(side => parseFloat(shown['margin' + side]) >= 0) &&
      shown.opacity === '1' && shown.filter === 'none' && shown.backdropFilter === 'none' &&
      shown.mixBlendMode === 'normal' && shown.clipPath === 'none' && shown.zIndex === 'auto' &&
      shown.willChange === 'auto';
  const onlyInline = block => [...block.querySelectorAll('*')].every(n => {
    const shown = getComputedStyle(n);
    return (shown.display.startsWith('inline') || shown.display === 'none' || shown.display === 'contents') &&
        shown.float === 'none' && shown.position === 'static';
  });
  // The page's floated and positioned elements. Only a style rule, a style attribute, an align
  // attribute or a dialog can make an element so: the elements these select are asked for their
  // style. Where a style sheet cannot be read or a rule styles a pseudo-element, every element is
  // asked instead, once per rendering, in slices short enough to keep the page answering.
  const scanSliceMs = 8;
  const loosening = ['float', 'position', 'all'];
  const loosens = style => loosening.some(p => !['', 'none', 'static'].includes(style.getPropertyValue(p)));
  const isLoose = n => {
    const shown = getComputedStyle(n);
    return shown.float !== 'none' || shown.position !== 'static';
  };
  // The selectors of the rules that may loosen an element; null when that cannot be known.
  const looseningSelectors = () => {
    const selectors = [];
    const read = rules => {
      for (const rule of rules) {
        if (rule.styleSheet && !read(rule.styleSheet.cssRules)) return false;
        if (rule.cssRules && !rule.style && !read(rule.cssRules)) return false;
        if (!rule.style || !loosens(rule.style)) continue;
        if (!rule.selectorText || rule.selectorText.includes(':')) return false;
        selectors.push(rule.selectorText);
      }
      return true;
    };
    try {
      for (const sheet of document.styleSheets) if (!read(sheet.cssRules)) return null;
    } catch (e) {
      return null;
    }
    return selectors;
  };
  let scanned = null;
  const scanAll = () => {
    if (scanned) return;
    scanned = {found: [], done: false};
    const walker = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_ELEMENT);
    const slice = () => {
      const start = performance.now();
      for (let n = walker.currentNode; n; n = walker.nextNode()) {
        if (isLoose(n)) scanned.found.push(n);
        if (performance.now() - start > scanSliceMs) {
          walker.nextNode();
          return setTimeout(slice, 0);
        }
      }
      scanned.done = true;
    };
    slice();
  };
  const findLooseElements = () => {
    const selectors = looseningSelectors();
    if (!selectors) {
      scanAll();
      return scanned.done ? scanned.found : null;
    }
    const candidates = new Set(document.querySelectorAll('[align], dialog'));
    for (const n of document.querySelectorAll('[style]')) if (loosens(n.style)) candidates.add(n);
    for (const selector of selectors) for (const n of document.querySelectorAll(selector)) candidates.add(n);
    return [...candidates].filter(isLoose);
  };
  // Null until known. Kept for the rendering once the page and its style sheets have loaded:
  // finding them searches the whole page, and the view's own edits change no element's float or
  // position (an edit of the page's elements renders the page again).
  let knownLoose = null;
  const looseElements = () => {
    if (knownLoose) return knownLoose;
    const found = findLooseElements();
    if (document.readyState === 'complete') knownLoose = found;
    return found;
  };
  // No floated or positioned element reaches the rows of the page the block is on.
  const alone = block => {
    const loose = looseElements();
    if (!loose) return false;
    const box = block.getBoundingClientRect();
    return loose.every(n => {
      if (!n.getClientRects().length) return true;
      const shown = getComputedStyle(n);
      if (shown.position === 'fixed' || shown.position === 'sticky') return false;
      const r = n.getBoundingClientRect();
      const top = r.top - Math.max(0, parseFloat(shown.marginTop));
      const bottom = Math.max(r.bottom + Math.max(0, parseFloat(shown.marginBottom)), r.top + n.scrollHeight);
      return bottom < box.top || top > box.bottom;
    });
  };
  const holdable = block => {
    const shown = getComputedStyle(block);
    return inFlow(block, shown, ['block', 'list-item']) && keywordOf(block, 'height') === 'auto' &&
        shown.overflowX === 'visible' && shown.overflowY === 'visible' && shown.contain === 'none' &&
        shown.contentVisibility === 'visible' && paintsOnlyItsContent(shown) && ancestorsFlow(block) &&
        onlyInline(block) && block.scrollWidth <= block.clientWidth && alone(block);
  };
  // The height of its lines, which the pinned height hides from scrollHeight when they shrink.
  const linesOf = block => {
    const lines = document.createRange();
    lines.selectNodeContents(block);
    const box = lines.getBoundingClientRect();
    return box.bottom - box.top;
  };
  const hold = block => {
    if (!holding || !holdable(block)) return;
    const shown = getComputedStyle(block);
    let height = block.getBoundingClientRect().height;
    if (shown.boxSizing === 'content-box')
      for (const side of ['Top', 'Bottom'])
        height -= parseFloat(shown['padding' + side]) + parseFloat(shown['border' + side + 'Width']);
    if (!(height > 0)) return;
    heldStyle = block.getAttribute('style');
    heldLines = linesOf(block);
    block.style.setProperty('height', height + 'px', 'important');
    block.style.setProperty('contain', 'size layout', 'important');
    held = block;
  };
  const letGo = () => {
    if (!held) return;
    if (heldStyle === null) held.removeAttribute('style'); else held.setAttribute('style', heldStyle);
    held = null;
  };
  // Held from the first edit on, not at once: a click that only places the caret keeps its speed;
  // tried again while the page's elements are still being asked for their style.
  const holdEdited = () => {
    if (!editable || tried === editable) return;
    hold(editable);
    if (held || !scanned || scanned.done) tried = editable;
  };
  // After an edit of the held block: taken at its new height when a line wrapped or unwrapped,
  // let go when its lines no longer fit its width. Its sizes in whole pixels round a fractional
  // height either way; a wrapped line is many pixels more.
  const followHeld = () => {
    if (!held) return;
    const block = held;
    const fits = block.scrollHeight <= block.clientHeight + 1 && block.scrollWidth <= block.clientWidth;
    if (fits && linesOf(block) === heldLines) return;
    letGo();
    hold(block);
  };
  // Makes `block` the editable one; false when it already was or is the page's own.
  const edit = block => {
    if (block === editable) return false;
    release();
    if (!block || block.isContentEditable || block.hasAttribute('contenteditable')) return false;
    const shown = getComputedStyle(block);
    itsStyle = block.getAttribute('style');
    for (const property of pinned) block.style.setProperty(property, shown.getPropertyValue(property), 'important');
    block.setAttribute('contenteditable', '');
    editable = block;
    return true;
  };
  const follow = () => {
    const s = getSelection();
    if (!s.focusNode) return release();
    const block = blockOf(s.focusNode);
    // A selection across blocks stays where nothing is editable: an editable block would cut it.
    if (blockOf(s.anchorNode) !== block) return release();
    if (!edit(block)) return;
    // The engine shows the caret only in the editable content that has the focus.
    const [anchor, anchorOffset, focus, focusOffset] = [s.anchorNode, s.anchorOffset, s.focusNode, s.focusOffset];
    block.focus({preventScroll: true});
    s.setBaseAndExtent(anchor, anchorOffset, focus, focusOffset);
  };
  // The caret keys move over the page as they would over a wholly editable one: nothing editable
  // while the selection moves, then the block of its new place.
  const moves = {ArrowLeft: ['left', 'character', 'word'], ArrowRight: ['right', 'character', 'word'],
                 ArrowUp: ['backward', 'line', 'paragraph'], ArrowDown: ['forward', 'line', 'paragraph'],
                 Home: ['backward', 'lineboundary', 'documentboundary'],
                 End: ['forward', 'lineboundary', 'documentboundary']};
  // A page key scrolls by most of the view and takes the caret along to the same place in it.
  const pages = {PageUp: -1, PageDown: 1};
  const pageStep = 0.875;
  const caretBox = s => {
    const element = s.focusNode && (s.focusNode.nodeType === 1 ? s.focusNode : s.focusNode.parentElement);
    if (!element) return null;
    const caret = document.createRange();
    caret.setStart(s.focusNode, s.focusOffset);
    return caret.getClientRects()[0] || element.getBoundingClientRect();
  };
  const reveal = s => {
    const box = caretBox(s);
    if (box && box.bottom > innerHeight) scrollBy(0, box.bottom - innerHeight);
    else if (box && box.top < 0) scrollBy(0, box.top);
  };
  const turnPage = (s, direction, extend) => {
    const box = caretBox(s);
    scrollBy(0, direction * innerHeight * pageStep);
    const place = box && document.caretRangeFromPoint(box.left, Math.min(Math.max(box.top + box.height / 2, 0), innerHeight - 1));
    if (!place) return;
    if (extend) s.extend(place.startContainer, place.startOffset);
    else s.collapse(place.startContainer, place.startOffset);
  };
  addEventListener('keydown', e => {
    const move = moves[e.key], page = pages[e.key], s = getSelection();
    if ((!move && !page) || e.altKey || e.metaKey || !s.focusNode) return;
    const focused = document.activeElement;
    if (focused && focused.matches('input, textarea, select, button')) return;
    e.preventDefault();
    release();
    if (page) {
      turnPage(s, page, e.shiftKey);
    } else {
      s.modify(e.shiftKey ? 'extend' : 'move', move[0], e.ctrlKey ? move[2] : move[1]);
      reveal(s);
    }
    follow();
  }, true);
  let pickedElement = false;
  const report = () => {
    const s = getSelection();
    if (!s.anchorNode) return;
    post({kind: 'selection', anchor: pointOf(s.anchorNode, s.anchorOffset), focus: pointOf(s.focusNode, s.focusOffset),
          scroll: [scrollX, scrollY]});
  };
  const selectNode = n => {
    const r = document.createRange();
    r.selectNode(n);
    getSelection().removeAllRanges();
    getSelection().addRange(r);
    follow();
  };
  addEventListener('mousedown', e => {
    const el = pickedOf(e.target);
    if (!el) {
      // A click in the editable block stays in it (a drag that leaves it is freed below). Any other
      // click, and a shift-click that extends the selection, lands where nothing is editable and
      // the caret's block is made editable once the button is up; but a link's text takes the
      // caret only in editable content, so its block is made editable at once (a selection that
      // block would cut dropped first).
      if (e.shiftKey || !editable || !editable.contains(e.target)) release();
      if (!e.shiftKey && !editable && e.target.closest('a')) {
        getSelection().removeAllRanges();
        edit(blockOf(e.target));
      }
      return;
    }
    e.preventDefault();
    pickedElement = true;
    selectNode(el);
    post({kind: 'element', path: pathOf(el), scroll: [scrollX, scrollY]});
  }, true);
  // A drag that leaves the block goes on where nothing is editable, free to select across blocks.
  addEventListener('mousemove', e => {
    if ((e.buttons & 1) && editable && !editable.contains(e.target)) release();
  }, true);
  // The engine may put a click's caret on the far side of a place that looks the same: at the end
  // of the text before a tag, or before everything at the document's start. The caret goes into
  // the text clicked instead, so that it stands at the source of the character clicked.
  const caretIntoClickedText = e => {
    const s = getSelection();
    if (!s.isCollapsed || e.shiftKey) return;
    const hit = document.caretRangeFromPoint(e.clientX, e.clientY);
    if (hit && hit.startContainer.nodeType === 3) s.collapse(hit.startContainer, hit.startOffset);
  };
  addEventListener('mouseup', e => {
    if (pickedElement) {
      pickedElement = false;
      return;
    }
    caretIntoClickedText(e);
    report();
    follow();
  }, true);
  addEventListener('keyup', report, true);
  for (const type of ['click', 'submit', 'beforeinput', 'dragstart', 'drop', 'paste', 'cut', 'copy'])
    addEventListener(type, e => e.preventDefault(), true);
  window.fphostDesign = {
    // A text's new data and the caret after it, in one go.
    setText(path, data, anchor, focus) {
      const n = nodeAt(path);
      if (!n || n.nodeType !== 3) return false;
      holdEdited();
      n.data = data;
      followHeld();
      this.select(anchor, focus);
      return true;
    },
    select(anchor, focus) {
      const a = nodeAt(anchor.path), f = nodeAt(focus.path);
      if (!a || !f) return;
      getSelection().setBaseAndExtent(a, domOffset(a, anchor.offset), f, domOffset(f, focus.offset));
      follow();
    },
    selectNode(path) { const n = nodeAt(path); if (n) selectNode(n); },
    scrollTo(x, y) { scrollTo(x, y); },
    place(range) {
      const box = [...range.getClientRects()].find(r => r.width || r.height) || range.getBoundingClientRect();
      return box;
    },
    // Where a click puts the caret before the `offset`-th character of the `occurrence`-th
    // rendered occurrence of `text`.
    placeOfText(text, occurrence, offset) {
      const walker = document.createTreeWalker(document.body || document, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        for (let at = n.data.indexOf(text); at >= 0; at = n.data.indexOf(text, at + 1)) {
          if (--occurrence > 0) continue;
          const i = at + offset, r = document.createRange();
          const after = i >= n.data.length;
          r.setStart(n, after ? i - 1 : i);
          r.setEnd(n, after ? i : i + 1);
          r.startContainer.parentElement.scrollIntoView({block: 'center', inline: 'nearest'});
          const box = this.place(r);
          if (!box.width && !box.height) return null;
          return [Math.round(after ? box.right - 1 : box.left + 1), Math.round(box.top + box.height / 2)];
        }
      }
      return null;
    },
    placeOfSelector(selector) {
      const el = document.querySelector(selector);
      if (!el) return null;
      el.scrollIntoView({block: 'center', inline: 'center'});
      const box = el.getBoundingClientRect();
      return box.width || box.height ? [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)] : null;
    },
    selectedText() { return getSelection().toString(); },
    // Whether blocks are held while edited; whether the editable block now is.
    hold(on) {
      holding = on;
      letGo();
      tried = editable;
      if (editable) hold(editable);
      return held !== null;
    },
  };
})())JS";

// The form the script builds in pathOf and walks in nodeAt: a list of pairs of child index and
// node name, from the document down. An empty list is the document itself.
json pathJson(const std::vector<SourceMap::Step>& path)
{
    json steps = json::array();
    for (const auto& step : path)
        steps.push_back(json::array({step.index, step.name}));
    return steps;
}

// The path comes from the page as JSON, so a step of the wrong shape is left out instead of
// raising an error. The index is read as signed first, since a negative one would turn into a huge
// size.
std::vector<SourceMap::Step> stepsOf(const json& path)
{
    std::vector<SourceMap::Step> steps;
    for (const auto& step : path)
        if (step.is_array() && step.size() == 2 && step[0].is_number_integer() && step[0].get<long>() >= 0 &&
            step[1].is_string())
            steps.push_back({step[0].get<std::size_t>(), step[1].get<std::string>()});
    return steps;
}

// Each element of `arguments` becomes one argument, written as a JSON literal: scrollTo with [0,
// 120] gives window.fphostDesign.scrollTo(0,120). Text is thereby quoted and escaped and cannot
// end the call early.
QString scriptCall(const char* function, const json& arguments)
{
    std::string call = std::string("window.fphostDesign.") + function + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        call += (i ? "," : "") + arguments[i].dump();
    return QString::fromStdString(call + ")");
}

// The end of the text counts as a space. A no-break space is two bytes in UTF-8, so it needs a
// comparison of its own.
bool isSpace(std::string_view shown, std::size_t at)
{
    return at >= shown.size() || shown[at] == ' ' || shown[at] == '\n' || shown[at] == '\t' ||
           shown.substr(at, 2) == "\xC2\xA0";
}

// Whether the shown text has a space (or nothing) before byte `at`.
bool spaceBefore(std::string_view shown, std::size_t at)
{
    if (at == 0)
        return true;
    // Looked for before the single byte at `at` - 1, which would be only the second half of a
    // no-break space.
    if (at >= 2 && shown.substr(at - 2, 2) == "\xC2\xA0")
        return true;
    return isSpace(shown, at - 1);
}

} // namespace

// Puts the engine's view above the tag bar. When the engine cannot be made, a label with the
// reason takes its place, engine_ stays null and no event filter is installed; the methods that
// need the engine test for that.
DesignView::DesignView(DesignSource source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), tagBar_(new QWidget(this)), tagLayout_(new QHBoxLayout(tagBar_)),
      renderTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("Design"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    try {
        engine_ = makeDesignEngine(
            this, QString::fromUtf8(kDesignScript), [this](const QString& message) { takeMessage(message); },
            [this] { loaded(); });
        layout->addWidget(engine_->view(), 1);
        // On the whole application, because the focus may be on a widget inside the engine's view
        // that is not made here.
        qApp->installEventFilter(this);
    } catch (const fp::Error& error) {
        auto* failure = new QLabel(QString::fromUtf8(error.what()), this);
        failure->setWordWrap(true);
        layout->addWidget(failure, 1);
    }
    tagBar_->setObjectName(QString::fromUtf8(kTagBarName));
    tagLayout_->setContentsMargins(2, 1, 2, 1);
    tagLayout_->setSpacing(2);
    // The stretch stays the last item of the layout; updateTagBar counts on it and puts the tags
    // before it.
    tagLayout_->addStretch(1);
    layout->addWidget(tagBar_);
    // One shot, started anew by each change, so a burst of changes renders once, after the last.
    renderTimer_->setSingleShot(true);
    renderTimer_->setInterval(kRenderAfterChangeMs);
    connect(renderTimer_, &QTimer::timeout, this, &DesignView::render);
}

DesignView::~DesignView() = default;

QWidget* DesignView::engineView() const
{
    return engine_ ? engine_->view() : nullptr;
}

// Only a page newly shown starts at the top; later renderings of it go back to the scroll position
// last reported.
void DesignView::showPage(const std::string& pageAddress, const std::string& relativePath)
{
    pageAddress_ = pageAddress;
    relativePath_ = relativePath;
    shown_ = true;
    scrollX_ = scrollY_ = 0;
    render();
}

// Dropping the map is what makes the editing methods do nothing or raise an error from here on.
// The empty page that follows is a load like any other.
void DesignView::clearPage()
{
    shown_ = false;
    renderTimer_->stop();
    map_.reset();
    updateTagBar();
    if (engine_) {
        load_.started();
        engine_->showHtml(QString(), QUrl(), {});
    }
}

// Takes the whole text as it is now and builds the map from that same string, so that paths in the
// page and bytes in the source agree. The selection and the scroll position follow in shown(),
// once the engine has loaded the page.
void DesignView::render()
{
    // A rendering still pending would only repeat this one.
    renderTimer_->stop();
    if (!shown_ || !engine_)
        return;
    const std::string text = source_.text();
    map_ = std::make_unique<SourceMap>(text);
    const auto place = renderPlaceOf(pageAddress_, relativePath_);
    // Before showHtml, so that busy() holds from the request on.
    load_.started();
    // A page larger than the engine takes as text is written into an empty page at its address.
    const bool large = text.size() > kLargestHtmlGivenAsText;
    // A text kept here tells loaded() that the page is still empty and has to be written.
    largeText_ = large ? text : std::string();
    engine_->showHtml(large ? QString() : QString::fromStdString(text), place.base, place.reach);
    updateTagBar();
}

// Starting a running timer sets it back, so the pause is counted from the latest change.
void DesignView::renderSoon()
{
    if (shown_)
        renderTimer_->start();
}

// A large page takes two steps: the engine reports the empty page, then the text is written into
// it by script, and only the answer to that script counts as shown.
void DesignView::loaded()
{
    if (!largeText_.empty()) {
        // document.open takes away the listeners the design script had put on the window, so the
        // script runs once more after the text is written. Both strings are filled in by a single
        // arg call: a "%2" inside the page's own text is then left alone.
        const QString write = QStringLiteral("document.open();document.write(%1);document.close();%2;")
                                  .arg(QString::fromStdString(json(largeText_).dump()), QString::fromUtf8(kDesignScript));
        // Emptied so that another report of a load goes straight on to shown() instead of writing
        // the page again.
        largeText_.clear();
        return runScript(write, [this](const QString&) { shown(); });
    }
    shown();
}

// Ends the wait for the load, then brings back what a rendering loses: the scroll position first,
// then the selection.
void DesignView::shown()
{
    load_.loaded();
    runScript(scriptCall("scrollTo", json::array({scrollX_, scrollY_})));
    showSelection();
}

// An edit made here is brought to the page by edit() itself, in place or by a rendering.
void DesignView::sourceChanged()
{
    if (!ownEdit_)
        renderSoon();
}

// Passes a selection made elsewhere on to the page. While a rendering is pending, the map still
// describes the old text and its bytes would lead to wrong nodes; shown() sets the selection after
// that rendering anyway. An unchanged selection is not sent again.
void DesignView::sourceSelectionChanged()
{
    if (ownEdit_ || !map_ || renderTimer_->isActive() || source_.selection() == shownSelection_)
        return;
    showSelection();
    updateTagBar();
}

// True while anything started here has yet to come back: a load, a delayed rendering, a script's
// answer, or the report that follows a click or a caret key. Without a page or an engine there is
// nothing to wait for.
bool DesignView::busy() const
{
    return shown_ && engine_ &&
           (load_.waiting() || renderTimer_->isActive() || scriptsRunning_ > 0 || clickAnswer_ || caretKeyPending_);
}

// Counts the scripts under way for busy(). Without an engine the script is dropped and `answered`
// is not called.
void DesignView::runScript(const QString& script, std::function<void(const QString&)> answered)
{
    if (!engine_)
        return;
    ++scriptsRunning_;
    engine_->runHostScript(script, [this, answered = std::move(answered)](const QString& value) {
        // Counted off before the callback, which may run a script of its own and count it in
        // again.
        --scriptsRunning_;
        if (answered)
            answered(value);
    });
}

// Handles what the design script posts. Both kinds of message carry the scroll position, which is
// kept for the next rendering.
void DesignView::takeMessage(const QString& message)
{
    const auto parsed = json::parse(message.toStdString(), nullptr, false);
    // The conversions below go through the map, so a message that arrives once the page is cleared
    // is ignored.
    if (!parsed.is_object() || !map_)
        return;
    if (parsed.contains("scroll") && parsed["scroll"].size() == 2) {
        scrollX_ = parsed["scroll"][0].get<double>();
        scrollY_ = parsed["scroll"][1].get<double>();
    }
    const std::string kind = parsed.value("kind", "");
    if (kind == "selection") {
        takeSelection(parsed["anchor"], parsed["focus"]);
        // The script reports the selection on key up, after it has moved the caret, so the key
        // pressed by pressCaretKey is done with now.
        caretKeyPending_ = false;
    } else if (kind == "element") {
        takeElement(parsed["path"]);
    }
    // Either kind ends a waiting click: text clicked reports a selection, while a picture or a
    // form field reports itself as an element and no selection after it. The source has the new
    // selection by now, so whoever waits for the answer can read it.
    if (clickAnswer_) {
        clickAnswer_->text = json{{"value", nullptr}}.dump();
        clickAnswer_->given = true;
        clickAnswer_.reset();
    }
}

// Turns a place in the page into a byte of the source; pointOfByte goes the other way. What the
// offset means depends on the node: a position in the characters of a text, a child index in an
// element.
std::size_t DesignView::byteOfPoint(const json& point) const
{
    const auto steps = stepsOf(point.value("path", json::array()));
    const std::size_t offset = point.value("offset", 0u);
    const std::size_t node = map_->nodeAt(steps);
    if (node == SourceMap::kNone)
        return 0;
    const auto& mapped = map_->nodes()[node];
    // nodeAt may give a node whose path is not as long as the one asked for. The offset was
    // counted in another node then, so the start of the found one is used.
    const bool exact = map_->pathOf(node).size() == steps.size();
    if (!exact)
        return map_->start(node);
    // When the page sends the text it holds, the offset is first carried over from that text to
    // the map's own, and only then to bytes.
    if (mapped.kind == SourceMap::Kind::Text) {
        const auto data = point.value("data", json());
        return map_->byteOfTextOffset(
            node, data.is_string() ? map_->dataOffsetOf(node, data.get<std::string>(), offset) : offset);
    }
    if (mapped.kind == SourceMap::Kind::Comment)
        return map_->start(node);
    // A DOM offset of n in an element is the place before its child n, counted from 0. After the
    // last child it is that child's end, and in an element without children the place where its
    // content would begin.
    if (offset < mapped.children.size())
        return map_->start(mapped.children[offset]);
    return mapped.children.empty() ? map_->contentStart(node) : map_->end(mapped.children.back());
}

// Selects in the source what was selected in the page, from the anchor to the focus.
void DesignView::takeSelection(const json& anchor, const json& focus)
{
    const std::size_t from = byteOfPoint(anchor);
    const std::size_t to = byteOfPoint(focus);
    // Selecting may notify this view through sourceSelectionChanged, which would send the
    // selection back to the page while the user is still making it.
    ownEdit_ = true;
    source_.select(from, to);
    ownEdit_ = false;
    // The engine shows it already.
    shownSelection_ = source_.selection();
    updateTagBar();
}

// Selects an element's whole source, from the first byte of its start tag to its end. A path the
// map does not know changes nothing.
void DesignView::takeElement(const json& path)
{
    const std::size_t node = map_->nodeAt(stepsOf(path));
    if (node == SourceMap::kNone)
        return;
    ownEdit_ = true;
    source_.select(map_->start(node), map_->end(node));
    ownEdit_ = false;
    updateTagBar();
}

// Inside a text the place is an offset in that text. Elsewhere it is an element, or the document,
// with the number of its children before the byte.
DesignView::DomPoint DesignView::pointOfByte(std::size_t byte) const
{
    std::size_t node = map_->nodeAtByte(byte);
    if (node != SourceMap::kNone && map_->nodes()[node].kind == SourceMap::Kind::Text)
        return {map_->pathOf(node), map_->textOffsetOfByte(node, byte)};
    // Climbs to an element that begins before the byte. One that starts exactly there lies after
    // the place, so the place belongs to its parent.
    while (node != SourceMap::kNone &&
           (map_->nodes()[node].kind != SourceMap::Kind::Element || map_->start(node) == byte))
        node = map_->nodes()[node].parent;
    // Outside all elements the children are those of the document: the nodes without a parent,
    // collected here because no node lists them.
    std::vector<std::size_t> roots;
    const std::vector<std::size_t>* children = &roots;
    if (node != SourceMap::kNone) {
        children = &map_->nodes()[node].children;
    } else {
        for (std::size_t i = 0; i < map_->nodes().size(); ++i)
            if (map_->nodes()[i].parent == SourceMap::kNone)
                roots.push_back(i);
    }
    // With children starting at bytes 3, 10 and 20, byte 10 has one child before it: offset 1,
    // between the first and the second.
    const auto before = std::count_if(children->begin(), children->end(),
                                      [&](std::size_t child) { return map_->start(child) < byte; });
    return {node == SourceMap::kNone ? std::vector<SourceMap::Step>{} : map_->pathOf(node),
            static_cast<std::size_t>(before)};
}

// Brings the source's selection into the page, and remembers it so that sourceSelectionChanged can
// tell a new one from this.
void DesignView::showSelection()
{
    if (!map_ || !engine_)
        return;
    shownSelection_ = source_.selection();
    const auto [start, end] = shownSelection_;
    // A selection that covers exactly one element, such as clickTag makes, is sent as that
    // element; two points would only describe its edges.
    const std::size_t node = map_->nodeAtByte(start);
    if (node != SourceMap::kNone && map_->nodes()[node].kind == SourceMap::Kind::Element && map_->start(node) == start &&
        map_->end(node) == end)
        return runScript(scriptCall("selectNode", json::array({pathJson(map_->pathOf(node))})));
    runScript(scriptCall("select", json::array({domPointJson(start), domPointJson(end)})));
}

json DesignView::domPointJson(std::size_t byte) const
{
    const auto dom = pointOfByte(byte);
    return json{{"path", pathJson(dom.path)}, {"offset", dom.offset}};
}

// The elements around the start of the selection. clickTag asks elementsAround the same question,
// so an index into this list means the same element there.
std::vector<std::string> DesignView::tags() const
{
    std::vector<std::string> names;
    if (!map_)
        return names;
    for (const auto element : map_->elementsAround(map_->nodeAtByte(source_.selection().first)))
        names.push_back(map_->nodes()[element].name);
    return names;
}

// Looks the element up afresh by its place in the bar, so the index is valid for the current
// selection only.
void DesignView::clickTag(std::size_t index)
{
    if (!map_)
        throw fp::HostError(kNotShown);
    const auto around = map_->elementsAround(map_->nodeAtByte(source_.selection().first));
    if (index >= around.size())
        throw fp::HostError("The tag bar has no tag " + std::to_string(index) + ".");
    const std::size_t element = around[index];
    ownEdit_ = true;
    source_.select(map_->start(element), map_->end(element));
    ownEdit_ = false;
    // The page knows nothing of this selection yet, unlike one that came from its own report.
    showSelection();
    updateTagBar();
}

void DesignView::updateTagBar()
{
    const auto names = tags();
    // The bar is left alone while the names stay the same, as they do for caret moves within one
    // paragraph. A count above 1 means that there are tags besides the stretch.
    if (names == tagsShown_ && tagLayout_->count() > 1)
        return;
    tagsShown_ = names;
    // Takes items from the front until the stretch is left. takeAt hands over the layout item,
    // which is deleted here apart from its widget.
    while (tagLayout_->count() > 1) {
        auto* item = tagLayout_->takeAt(0);
        // Deleted later: the tag clicked may be the one that asked for the new tags.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* tag = new QToolButton(tagBar_);
        tag->setAutoRaise(true);
        tag->setText(QString::fromStdString("<" + names[i] + ">"));
        // Keeps the position, not the element: nodes change with each rendering, while a button
        // outlives it when the names are the same.
        connect(tag, &QToolButton::clicked, this, [this, i] { clickTag(i); });
        tagLayout_->insertWidget(static_cast<int>(i), tag);
    }
}

// Looks at the ancestors first, then at the node itself. A text below one of the listed elements
// does not appear as page content, so typing and erasing must not go to it.
bool DesignView::isRendered(std::size_t text) const
{
    static const std::vector<std::string> unrendered = {"head", "title", "script", "style", "textarea", "noscript",
                                                        "template"};
    for (std::size_t at = map_->nodes()[text].parent; at != SourceMap::kNone; at = map_->nodes()[at].parent)
        if (std::find(unrendered.begin(), unrendered.end(), map_->nodes()[at].name) != unrendered.end())
            return false;
    return map_->nodes()[text].kind == SourceMap::Kind::Text;
}

// The one test that tells typeText, edit and erase whether a byte lies in a text the author can
// see.
std::size_t DesignView::renderedTextAt(std::size_t byte) const
{
    const std::size_t node = map_->nodeAtByte(byte);
    return node != SourceMap::kNone && isRendered(node) ? node : SourceMap::kNone;
}

// The nearest visible text that is not empty, going through the nodes by index. Going back from
// node 0 wraps the unsigned index round to a huge value, which ends the loop just as the end of
// the list does.
std::size_t DesignView::neighbourText(std::size_t text, bool forward) const
{
    const auto& nodes = map_->nodes();
    for (std::size_t at = forward ? text + 1 : text - 1; at < nodes.size(); forward ? ++at : --at)
        if (nodes[at].kind == SourceMap::Kind::Text && !nodes[at].data.empty() && isRendered(at))
            return at;
    return SourceMap::kNone;
}

// Replaces bytes [start, end) of the source by `written` and brings the page up to date; `shown`
// is what the page displays for `written`. An edit inside one text changes only that text, in the
// map and in the page. Anything that may change the structure renders the whole page again.
void DesignView::edit(std::size_t start, std::size_t end, const std::string& written, const std::string& shown,
                      bool markup)
{
    const std::size_t text = renderedTextAt(start);
    // The quick way needs the start in a visible text, the end in the same one, no markup in what
    // is written, and a text that its source does not break up with tags.
    const bool inOneText = !markup && text != SourceMap::kNone && end <= map_->end(text) && !map_->spansTags(text);
    std::size_t shownStart = 0, shownEnd = 0;
    if (inOneText) {
        // Taken before the source and the map change, since these offsets count in the old text.
        shownStart = map_->textOffsetOfByte(text, start);
        shownEnd = map_->textOffsetOfByte(text, end);
    }
    ownEdit_ = true;
    source_.replace(start, end, written);
    ownEdit_ = false;
    if (!inOneText)
        return render();
    // Moves the map along without parsing. It has to come before the calls below, which read the
    // new text and the places of the new selection from it.
    map_->followTextEdit(text, start, end, written, shownStart, shownEnd, shown);
    shownSelection_ = source_.selection();
    const auto [anchor, focus] = shownSelection_;
    // Text and caret go in one call, so the page is not left showing the new text with the caret
    // at its old place.
    runScript(scriptCall("setText", json::array({pathJson(map_->pathOf(text)), map_->nodes()[text].data,
                                                 domPointJson(anchor), domPointJson(focus)})));
}

// Writes typed or pasted text over the selection. On a single line it can stay inside the text it
// lands in; line ends bring elements with them and go through a full rendering.
void DesignView::typeText(const std::string& typed)
{
    if (!map_ || typed.empty())
        return;
    const auto [start, end] = source_.selection();
    if (typed.find_first_of("\r\n") != std::string::npos) {
        // Plain text with line ends: each line end a line break.
        std::string written;
        for (std::size_t at = 0; at < typed.size(); ++at) {
            if (typed[at] == '\r' || typed[at] == '\n') {
                // CR LF is a single line end: the LF is skipped so that it does not give a second
                // break.
                if (typed[at] == '\r' && at + 1 < typed.size() && typed[at + 1] == '\n')
                    ++at;
                written += kLineBreak;
            } else {
                written += typedAsHtml(typed.substr(at, 1), false, false).written;
            }
        }
        // Nothing is passed as shown text, because an edit with markup renders the page and does
        // not use it.
        return edit(start, end, written, {}, true);
    }
    // Whether a space, or an edge, stands on either side. HTML folds neighbouring spaces into one,
    // so a typed space has to be written with regard to what is next to it. Outside a visible text
    // both sides count as an edge.
    bool afterSpace = true, beforeSpace = true;
    if (const std::size_t text = renderedTextAt(start); text != SourceMap::kNone) {
        const std::string& data = map_->nodes()[text].data;
        // The map counts in UTF-16 units as the DOM does, while `data` is UTF-8: after one é the
        // offset is 1 and the byte 2.
        afterSpace = spaceBefore(data, utf8BytesOfUtf16(data, map_->textOffsetOfByte(text, start)));
        // When the selection ends beyond this text, what follows is not in `data`, and the side
        // keeps counting as an edge.
        if (end <= map_->end(text))
            beforeSpace = isSpace(data, utf8BytesOfUtf16(data, map_->textOffsetOfByte(text, end)));
    }
    const auto html = typedAsHtml(typed, afterSpace, beforeSpace);
    edit(start, end, html.written, html.shown);
}

// Deletes the selection, or else one unit after or before the caret. Where the caret's text has no
// unit left in that direction, the nearest visible text on that side gives its first or last one,
// and the tags between stay.
void DesignView::erase(bool forward)
{
    if (!map_)
        return;
    const auto [start, end] = source_.selection();
    if (start != end)
        return edit(start, end, {}, {});
    std::size_t text = renderedTextAt(start);
    std::optional<SourceMap::Unit> unit;
    if (text != SourceMap::kNone)
        unit = forward ? map_->unitAfter(text, start) : map_->unitBefore(text, start);
    if (!unit) {
        // The character is in the text before or after, across the tags between.
        const std::size_t from = text != SourceMap::kNone ? text : map_->nodeAtByte(start);
        text = from == SourceMap::kNone ? SourceMap::kNone : neighbourText(from, forward);
        // The neighbour was found by node index, so its bytes are compared as well: it must lie
        // wholly on the side being erased.
        if (text == SourceMap::kNone || (forward ? map_->start(text) < start : map_->end(text) > start))
            return;
        unit = forward ? map_->unitAfter(text, map_->start(text)) : map_->unitBefore(text, map_->end(text));
        if (!unit)
            return;
    }
    // The unit's range in the source, which may be several bytes for the one character shown.
    edit(unit->start, unit->end, {}, {});
}

// A break is an element and shifts the child indices after it, so it goes in as markup and the
// page is rendered again.
void DesignView::insertBreak()
{
    if (!map_)
        return;
    const auto [start, end] = source_.selection();
    edit(start, end, kLineBreak, {}, true);
}

// The text is copied as the engine renders it, without tags. It arrives only with the script's
// answer, so a cut erases then; done at once, the erasing could change the selection before it was
// read.
void DesignView::copySelection(bool cut)
{
    runScript(scriptCall("selectedText", json::array()), [this, cut](const QString& selected) {
        QApplication::clipboard()->setText(selected);
        if (cut)
            erase(false);
    });
}

// The entry for automation: without a page it raises an error, where typeText, which serves the
// keyboard, does nothing.
void DesignView::type(const std::string& text)
{
    if (!map_)
        throw fp::HostError(kNotShown);
    typeText(text);
}

// Gives false for a name it does not know. Erasing and breaking lines go straight to the source,
// whereas caret keys pass through the engine, since only the laid-out page knows where a line
// ends.
bool DesignView::pressKey(const std::string& key)
{
    if (!map_)
        throw fp::HostError(kNotShown);
    const auto caretKey = std::find_if(std::begin(kCaretKeys), std::end(kCaretKeys),
                                       [&key](const CaretKey& known) { return key == known.name; });
    if (caretKey != std::end(kCaretKeys))
        pressCaretKey(caretKey->key);
    else if (key == "Backspace" || key == "Delete")
        erase(key == "Delete");
    else if (key == "Enter")
        insertBreak();
    else
        return false;
    return true;
}

// Through the engine, as the author's key: the view's script moves the caret and reports it.
void DesignView::pressCaretKey(int key)
{
    if (!engine_)
        return;
    // Set before the key is sent, so that busy() is true until the script reports where the caret
    // went.
    caretKeyPending_ = true;
    engine_->view()->setFocus(Qt::OtherFocusReason);
    engine_->pressKey(key);
}

// True means the key is used up and does not reach the engine. Keys it declines, such as the
// arrows, go on to the engine, where the script moves the caret.
bool DesignView::takeKey(const QKeyEvent& key)
{
    // Shift is part of typing capitals, and the Enter key of the number pad carries the keypad
    // flag; neither makes a key a command.
    const auto modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // The standard commands come before the test for modifiers, which would turn them away for
    // their Ctrl.
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo)) {
        source_.undo(key.matches(QKeySequence::Redo));
        return true;
    }
    if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Cut)) {
        copySelection(key.matches(QKeySequence::Cut));
        return true;
    }
    if (key.matches(QKeySequence::Paste)) {
        typeText(QApplication::clipboard()->text().toStdString());
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
        erase(false);
        return true;
    case Qt::Key_Delete:
        erase(true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insertBreak();
        return true;
    default:
        break;
    }
    const QString typed = key.text();
    // Keys without text and control characters such as Tab or Escape are left to others.
    if (typed.isEmpty() || !std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); }))
        return false;
    typeText(typed.toStdString());
    return true;
}

// Catches keys on their way to the engine's view and gives them to takeKey.
bool DesignView::eventFilter(QObject* watched, QEvent* event)
{
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!keyEvent || !map_)
        return false;
    // Told apart by address alone: this filter sees every object of the application, some of
    // them the engine's own and half made or half gone, which must not be called.
    QWidget* view = engineView();
    QWidget* focus = QApplication::focusWidget();
    // Only the delivery to the focus widget itself counts. Qt offers a key that was not accepted
    // to the parent widgets in turn, and taking those deliveries too would handle one key several
    // times.
    if (!view || !focus || watched != focus || !(focus == view || view->isAncestorOf(focus)))
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The view takes its editing keys before the window's shortcuts do.
        const bool editing = key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo) ||
                             key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Cut) ||
                             key.matches(QKeySequence::Paste);
        // Accepting the override makes Qt send the key as an ordinary key press instead of
        // triggering the shortcut. That press comes through this filter again and reaches takeKey
        // below.
        if (editing)
            event->accept();
        return false;
    }
    return takeKey(key);
}

// One click: given only once the last one is too long ago to make this one a double click.
void DesignView::clickAt(QPoint point)
{
    // With an interval of 400 ms and the last click 100 ms ago the wait is 400 + 50 - 100 = 350
    // ms. After a longer pause the sum is negative and the click goes out at once, as the first
    // one does.
    const qint64 wait = lastClick_.isValid() ? QApplication::doubleClickInterval() + kClickApartMs - lastClick_.elapsed() : 0;
    // Having this view as its context, the timer does not fire once the view is gone.
    QTimer::singleShot(std::max<qint64>(0, wait), this, [this, point] {
        // Measured from the click itself, not from the request for it.
        lastClick_.start();
        // As the author's click does, the click gives the view the keyboard.
        engine_->view()->setFocus(Qt::MouseFocusReason);
        engine_->click(point);
    });
}

// Answers in steps: the script scrolls to the text and gives a point, the click goes there, and
// the page's next report completes the answer in takeMessage. Occurrences count from 1; `offset`
// counts characters of the DOM text, in UTF-16 units.
std::shared_ptr<const PagePreview::Answer> DesignView::startClickAtText(const std::string& text, std::size_t occurrence,
                                                                        std::size_t offset)
{
    if (!map_ || !engine_)
        throw fp::HostError(kNotShown);
    auto answer = std::make_shared<PagePreview::Answer>();
    const std::string quoted = json(text).dump();
    // The point is an array in the script, so it is turned into text for the way back and parsed
    // here.
    runScript("JSON.stringify(" + scriptCall("placeOfText", json::array({text, occurrence, offset})) + ")",
              [this, answer, quoted, occurrence](const QString& value) {
                  const auto place = json::parse(value.toStdString(), nullptr, false);
                  // The script gives null when there is no such occurrence or it takes up no room
                  // on the page. The answer is then a failure, and no click follows.
                  if (!place.is_array() || place.size() != 2) {
                      answer->text = json{{"failure", kNoSuchText + std::to_string(occurrence) + kOfText + quoted + "."}}.dump();
                      answer->given = true;
                      return;
                  }
                  // In place before the click is even scheduled, so busy() stays true through the
                  // wait and the report finds whom to answer.
                  clickAnswer_ = answer;
                  clickAt(QPoint(place[0].get<int>(), place[1].get<int>()));
              });
    return answer;
}

// Switches the script's holding of edited blocks on or off. The answer tells whether the block
// being edited is held now, which may be false even when switched on: a block that does not
// qualify, or no block at all.
std::shared_ptr<const PagePreview::Answer> DesignView::startHolding(bool on)
{
    if (!map_ || !engine_)
        throw fp::HostError(kNotShown);
    auto answer = std::make_shared<PagePreview::Answer>();
    runScript(scriptCall("hold", json::array({on})), [answer](const QString& held) {
        // The script's boolean arrives as text.
        answer->text = json{{"value", held == QStringLiteral("true")}}.dump();
        answer->given = true;
    });
    return answer;
}

// Works as startClickAtText does, but aims at the middle of the first element that matches, once
// it is scrolled into view.
std::shared_ptr<const PagePreview::Answer> DesignView::startClickOn(const std::string& selector)
{
    if (!map_ || !engine_)
        throw fp::HostError(kNotShown);
    auto answer = std::make_shared<PagePreview::Answer>();
    const std::string quoted = json(selector).dump();
    runScript("JSON.stringify(" + scriptCall("placeOfSelector", json::array({selector})) + ")",
              [this, answer, quoted](const QString& value) {
                  const auto place = json::parse(value.toStdString(), nullptr, false);
                  // No match and an element without any size both come back as null.
                  if (!place.is_array() || place.size() != 2) {
                      answer->text = json{{"failure", kNoElementMatches + quoted + "."}}.dump();
                      answer->given = true;
                      return;
                  }
                  clickAnswer_ = answer;
                  clickAt(QPoint(place[0].get<int>(), place[1].get<int>()));
              });
    return answer;
}

} // namespace fphost
