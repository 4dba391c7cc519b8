/*
 * Holds the AppleScript that frames every run, plus the page-text bound that fills its
 * __PAGE_TEXT_UNITS__ placeholder. Composition puts the action lines under __APPLESCRIPT__, inside
 * a tell to __MAIN_RECEIVER_ID__, and fills the other double-underscore names. The browser-family
 * library supplies handlers the template calls but does not define, such as
 * getBrowserVersionString and executeJavascriptInTab. Results leave through success, as JSON with
 * nulls made missing value, or through failure, with an error code. waitForTabReadyState polls
 * document.readyState every half second.
 */
#include "RunningAppleScript/ScriptTexts.h"

#include "BrowserHandling/TabDetailBounds.h"

namespace navorel {

// The bound goes in as decimal text and is compared with JavaScript string length, which counts
// UTF-16 units. Each unit takes at least one UTF-8 byte, so a page text cut to memberBytes + 1
// units still holds more than memberBytes bytes, and the answer can tell that it was cut. With a
// bound of 1000 bytes, the page sends at most 1001 units; a shorter text, or a value that is not a
// string, passes through unchanged.
std::string pageTextUnits() { return std::to_string(TabDetailBounds{}.memberBytes + 1); }

// Composition strips comment lines, indentation and blank lines, so they are
// free here; everything else is read by the runner, the action lines and the
// family libraries under exactly these names.
constinit const std::string_view mainScriptTemplate = R"APPLESCRIPT(use AppleScript version "2.4"
use scripting additions
use framework "Foundation"
property CA : a reference to current application
property NSJSONSerialization : a reference to CA's NSJSONSerialization
property NSMutableDictionary : a reference to CA's NSMutableDictionary
property NSString : a reference to CA's NSString

-- The Apple event calls this handler by its generated name with the argument
-- values in sorted key order. Lines that finish without replying end up in
-- the final failure, which tells the caller nothing browser-like answered.
on __MAIN_HANDLER_NAME__(__ARGKEYS__)
    tell application id "__MAIN_RECEIVER_ID__"
        __APPLESCRIPT__
    end tell
    return failure(0)
end

-- Every reply is the same three items: success flag, browser version, and
-- either the JSON payload or the failure code.
on success(listOfReturnValues)
    return {true, my getBrowserVersionString(), jsonStringify(listOfReturnValues)}
end success

on failure(appleScriptRuntimeErrorValue)
    return {false, my getBrowserVersionString(), appleScriptRuntimeErrorValue}
end failure

-- JSON

-- Options 5: pretty-printed (1) plus fragments allowed (4), so a bare text,
-- number or Boolean is written too.
on jsonStringify(dataStructure)
    set currentApp to current application
    set utf8 to NSUTF8StringEncoding of currentApp
    set ds to my replaceNullsWithMissingValues(dataStructure)
    set jsonData to NSJSONSerialization's dataWithJSONObject:ds options:5 |error|:(missing value)
    set jsonString to NSString's alloc()'s initWithData:jsonData encoding:utf8
    return jsonString as text
end jsonStringify

-- The serialiser cannot write null but writes missing value as JSON null.
on replaceNullsWithMissingValues(input)
    if class of input is list then
        return my replaceNullsInList(input)
    else if class of input is record then
        return my replaceNullsInRecord(input)
    else if input is null then
        return missing value
    end if
    return input
end replaceNullsWithMissingValues

on replaceNullsInList(input)
    set modifiedList to {}
    repeat with listItem in input
        if my isNull(listItem) then
            set end of modifiedList to missing value
        else if class of listItem is record then
            set modifiedList to modifiedList & {replaceNullsInRecord(listItem)}
        else if class of listItem is list then
            set modifiedList to modifiedList & {replaceNullsInList(listItem)}
        else
            set end of modifiedList to listItem
        end if
    end repeat
    return modifiedList
end replaceNullsInList

on replaceNullsInRecord(input)
    set dict to NSMutableDictionary's dictionaryWithDictionary:input
    repeat with dictKey in dict's allKeys()
        set v to (dict's valueForKey:dictKey)
        if my isNull(v) then
            (dict's setValue:(missing value) forKey:dictKey)
        else if class of v is record then
            (dict's setValue:(my replaceNullsInRecord(v)) forKey:dictKey)
        else if class of v is list then
            (dict's setValue:(my replaceNullsInList(v)) forKey:dictKey)
        end if
    end repeat
    return dict as record
end replaceNullsInRecord

-- Only the constant counts: the text "null", and a list that reads as it,
-- stay what they are.
on isNull(var)
    try
        return class of var is class of null
    on error
        return false
    end try
end isNull

-- Strings

on splitString(inputString, delimiter)
    return ((NSString's stringWithString:inputString)'s componentsSeparatedByString:delimiter) as list
end splitString

-- JavaScript

on readJavascriptTempFile()
    try
        set fileRef to open for access "__JAVASCRIPT_PATH__"
        set jsCode to read fileRef as «class utf8»
        close access fileRef
    on error
        try
            close access fileRef
        end try
        error "Could not read JS file at: __JAVASCRIPT_PATH__"
    end try
    return jsCode
end readJavascriptTempFile

on executeJavascriptTempFileInTab(nativeTab)
    return my executeJavascriptInTab(my readJavascriptTempFile() as «class utf8», nativeTab)
end executeJavascriptTempFileInTab

-- Detailed tab record

on makeDetailedBrowserTabDataForID(tabID)
    tell application id "__BROWSER_BUNDLE_ID__"
        set nativeObjects to my findNativeTabAndWindowForTabID(tabID)
        if nativeObjects is missing value or nativeObjects is null then
            return null
        end if
        set {nativeTab, nativeWindow} to nativeObjects
        set browserTabData to my makeBrowserTabData(nativeTab, nativeWindow, null)
        set pageSelectionText of browserTabData to my executeJavascriptInTab(my pageTextBounded("window.getSelection().toString()"), nativeTab)
        set pageSelectionHTML of browserTabData to my executeJavascriptInTab(my pageTextBounded("(()=>{const e=window.getSelection();if(!e||e.rangeCount===0)return'';const n=document.createElement('div');for(let t=0;t<e.rangeCount;t++){const o=e.getRangeAt(t).cloneContents();n.appendChild(o)}return n.querySelectorAll('a[href^=\"/\"]').forEach(t=>{t.href=new URL(t.href||'',window.location.href).href}),n.querySelectorAll('img[src^=\"/\"]').forEach(t=>{t.src=new URL(t.src||'',window.location.href).href}),n.innerHTML})()"), nativeTab)
        set htmlContent of browserTabData to my executeJavascriptInTab(my pageTextBounded("document.documentElement.outerHTML"), nativeTab)
        set textContent of browserTabData to my executeJavascriptInTab(my pageTextBounded("document.body.innerText"), nativeTab)
    end tell
    return browserTabData
end makeDetailedBrowserTabDataForID

-- A page's text of any size would cross the connection and be copied
-- several times over before the answer cuts it: the page sends only a little
-- more than an answer keeps of it, enough for the answer to see that it was cut.
on pageTextBounded(expression)
    return "(t => typeof t === 'string' && t.length > __PAGE_TEXT_UNITS__ ? t.slice(0, __PAGE_TEXT_UNITS__) : t)(" & expression & ")"
end pageTextBounded

-- Window lookup

on findNativeWindowWithID(windowID)
    try
        tell application id "__BROWSER_BUNDLE_ID__"
            return window id windowID
        end tell
    on error
        return null
    end try
end findNativeWindowWithID

-- Ready-state wait: only the delays count towards the limit, so a page that
-- is already there answers at once and a page that never gets there after
-- 40 checks.

on waitForTabReadyState(nativeTab, readyState)
    set timeoutInSeconds to 20
    set intervalInSeconds to 0.5
    set timeSpentInSeconds to 0
    if readyState is "interactive" then
        set readyStates to {"interactive", "complete"}
    else
        set readyStates to {"complete"}
    end if
    repeat until timeSpentInSeconds >= timeoutInSeconds
        if (my executeJavascriptInTab("document.readyState", nativeTab)) is in readyStates then
            return my success(true)
        end if
        delay intervalInSeconds
        set timeSpentInSeconds to timeSpentInSeconds + intervalInSeconds
    end repeat
    return my success(false)
end waitForTabReadyState

)APPLESCRIPT";

}  // namespace navorel
