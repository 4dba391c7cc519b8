use framework "Foundation"
property NSMutableDictionary : a reference to current application's NSMutableDictionary
property NSString : a reference to current application's NSString
on t()
  tell application "Chromium"
    tell active tab of window 1
      set page to execute javascript "document.body.innerText"
    end tell
  end tell
  set tabData to {pageText:page, title:"t", parts:{page, "short"}}
  copy tabData to copied
  set pageText of copied to "replaced"
  set dict to NSMutableDictionary's dictionaryWithDictionary:tabData
  (dict's setValue:(page as text) forKey:"again")
  set back to dict as record
  set s to (NSString's stringWithString:page) as text
  return {true, "124", page as text, pageText of back, s, parts of tabData, copied, {page, page}}
end t
