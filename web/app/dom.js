// Element helpers. The launcher page is drawn again on every status poll; these
// change an element only where a value differs, so that a poll that brings
// nothing new repaints nothing.

export function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

export function setHidden(element, hidden) {
  if (element.hidden !== hidden) element.hidden = hidden;
}

export function setData(element, key, value) {
  if (value === undefined) {
    if (key in element.dataset) delete element.dataset[key];
  } else if (element.dataset[key] !== value) {
    element.dataset[key] = value;
  }
}

export function setDisabled(element, disabled) {
  if (element.disabled !== disabled) element.disabled = disabled;
}

// A message line: shown with its text, hidden when empty; `error` picks the error style.
export function showMessage(element, text, error = false) {
  setText(element, text);
  setHidden(element, text === "");
  element.classList.toggle("error", error && text !== "");
}

export function makeElement(document, tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}
