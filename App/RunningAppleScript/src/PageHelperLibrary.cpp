#include "RunningAppleScript/ScriptTexts.h"

namespace navorel {

// Redeclared in every run inside the page, in front of the payload, within
// the payload's asynchronous wrapper; it keeps no state of its own.
//
// The text holds exactly one backslash, in the quote escaping of
// cssSelectorFor: it is doubled when the text is written into the tab file,
// so the page replaces each double quote by a backslash and a double quote.
// Any further backslash would be doubled too, which is why the backslash of
// a value is reached through its character code instead.
//
// A value's own backslashes are escaped for the selector as well, so that a
// name or id holding one is looked up as written and a trailing one does not
// break the selector; for values without a backslash nothing changes.
constinit const std::string_view pageHelperLibrary = R"JS("use strict";
function getAllLinks() {
  return Array.from(document.querySelectorAll("a[href]"), a => ({ text: (a.innerText || "").trim(), url: a.href }));
}
function getAllImages() {
  return Array.from(document.querySelectorAll("img"), img => {
    const style = window.getComputedStyle(img);
    return {
      src: img.src,
      alt: img.alt,
      width: img.clientWidth || img.width || parseFloat(style.width),
      height: img.clientHeight || img.height || parseFloat(style.height)
    };
  });
}
function cssSelectorFor(value, strategy) {
  const backslash = String.fromCharCode(92);
  const escaped = `${value}`.split(backslash).join(backslash + backslash).replace(/"/g, '\"');
  switch (strategy) {
    case "elementNameAttribute":
      return `[name="${escaped}"]`;
    case "elementIDAttribute":
      return `[id="${escaped}"]`;
    case "cssSelector":
      return value;
    default:
      throw new Error("Invalid target strategy");
  }
}
function getFormFieldValue(value, strategy) {
  const element = document.querySelector(cssSelectorFor(value, strategy));
  if (!element) return "";
  switch (element.type) {
    case "checkbox":
      return element.checked ? "checked" : "unchecked";
    case "radio": {
      const checked = element.closest("form, html").querySelector(`${cssSelectorFor(element.name, "elementNameAttribute")}:checked`);
      return checked ? checked.value : "";
    }
    default:
      return `${element.value}`;
  }
}
function focusFormField(value, strategy) {
  const element = document.querySelector(cssSelectorFor(value, strategy));
  if (!element) return false;
  element.focus();
  return true;
}
function setFormFieldValue(value, strategy, newValue, fireChange = false, submit = false) {
  const element = document.querySelector(cssSelectorFor(value, strategy));
  if (!element) return false;
  if (typeof newValue === "object" && !Array.isArray(newValue)) newValue = JSON.stringify(newValue);
  const text = `${newValue}`;
  const typeText = () => {
    element.focus();
    document.execCommand("selectAll");
    document.execCommand("insertText", false, text);
  };
  const change = () => {
    if (fireChange) element.dispatchEvent(new Event("change"));
  };
  const submitForm = () => {
    if (submit) element.closest("form")?.submit();
  };
  switch (element.tagName) {
    case "INPUT": {
      let isSet = true;
      switch (element.type) {
        case "email":
        case "number":
        case "password":
        case "search":
        case "tel":
        case "text":
        case "url":
          typeText();
          break;
        case "checkbox":
          element.checked = ["1", "checked", "enabled", "on", "true", "yes"].includes(text.toLowerCase());
          break;
        case "radio": {
          const group = element.closest("form, body").querySelectorAll(cssSelectorFor(element.name, "elementNameAttribute"));
          const match = Array.from(group).find(radio => radio.value === text);
          if (match) match.checked = true;
          isSet = Boolean(match);
          break;
        }
        case "file":
          isSet = false;
          break;
        default:
          element.value = text;
      }
      if (isSet) {
        change();
        submitForm();
      }
      return isSet;
    }
    case "SELECT": {
      const wanted = [newValue].flat(Infinity).map(item => `${item}`);
      for (const option of element.querySelectorAll("option")) option.selected = wanted.includes(option.value);
      change();
      submitForm();
      return true;
    }
    case "TEXTAREA":
      typeText();
      change();
      submitForm();
      return true;
    default:
      element.value = text;
      change();
      submitForm();
      return true;
  }
}
function setFormFields(fields, strategy, fireChange = false, submit = false) {
  const entries = Object.entries(fields);
  let allSet = true;
  entries.forEach(([key, value], index) => {
    const submitNow = submit && index === entries.length - 1;
    if (!setFormFieldValue(key, strategy, value, fireChange, submitNow)) allSet = false;
  });
  return allSet;
}
function clickLinkLabelled(label, exactMatch = false) {
  const wanted = `${label}`.trim();
  const link = Array.from(document.querySelectorAll("a[href]")).find(a => {
    const text = a.innerText || "";
    return exactMatch ? text.trim() === wanted : text.includes(wanted);
  });
  if (!link) return false;
  link.dispatchEvent(new PointerEvent("click"));
  return true;
}
function clickPageElement(selector) {
  const element = document.querySelector(selector);
  if (!element) return false;
  element.click();
  return true;
}
function scrollToPageElement(selector) {
  const element = document.querySelector(selector);
  if (!element) return false;
  element.scrollIntoView({ behavior: "instant", block: "center" });
  return true;
}
async function waitForPageElement(selector, timeoutInSeconds = 10) {
  const started = performance.now();
  const limit = timeoutInSeconds * 1000;
  const isOverLimit = () => performance.now() - started > limit;
  const pause = () => new Promise(resolve => setTimeout(resolve, 250));
  while (!["interactive", "complete"].includes(document.readyState)) {
    if (isOverLimit()) return false;
    await pause();
  }
  for (;;) {
    const element = document.querySelector(selector);
    if (element instanceof HTMLElement && !element.hidden) return true;
    if (isOverLimit()) return false;
    await pause();
  }
}
function getSelectionAsHTML() {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0) return "";
  const container = document.createElement("div");
  for (let i = 0; i < selection.rangeCount; i++) container.appendChild(selection.getRangeAt(i).cloneContents());
  container.querySelectorAll('a[href^="/"]').forEach(a => {
    a.href = new URL(a.href || "", window.location.href).href;
  });
  container.querySelectorAll('img[src^="/"]').forEach(img => {
    img.src = new URL(img.src || "", window.location.href).href;
  });
  return container.innerHTML;
}
)JS";

}  // namespace navorel
