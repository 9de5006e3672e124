// The global "editor" the program drives. Calls made before the editor has
// loaded are kept and applied once it is there. Every change of the content
// is posted back as the script object the program gave, with "Code" holding
// the text and "Event" "onDidChangeContent".
(function () {
  'use strict';
  var api = null;
  var view = null;
  var quiet = false;
  var suggestionsProvider = null;
  var state = {
    script: null,
    code: '',
    language: 'plaintext',
    readOnly: true,
    wordWrap: 'off',
    suggestionLanguage: null,
    suggestions: []
  };

  function post() {
    if (quiet || !state.script || !view) return;
    var message = {};
    for (var name in state.script) message[name] = state.script[name];
    message.Code = view.getValue();
    message.Event = 'onDidChangeContent';
    if (window.chrome && window.chrome.webview) window.chrome.webview.postMessage(message);
  }

  function showModel() {
    if (!view) return;
    var old = view.getModel();
    var model = api.editor.createModel(state.code, state.language);
    model.onDidChangeContent(post);
    quiet = true;
    view.setModel(model);
    quiet = false;
    if (old) old.dispose();
  }

  function registerSuggestions() {
    if (!api) return;
    if (suggestionsProvider) {
      suggestionsProvider.dispose();
      suggestionsProvider = null;
    }
    if (!state.suggestionLanguage || state.suggestions.length === 0) return;
    suggestionsProvider = api.languages.registerCompletionItemProvider(state.suggestionLanguage, {
      provideCompletionItems: function (model, position) {
        var word = model.getWordUntilPosition(position);
        var range = { startLineNumber: position.lineNumber, endLineNumber: position.lineNumber,
                      startColumn: word.startColumn, endColumn: word.endColumn };
        return { suggestions: state.suggestions.map(function (field) {
          return { label: field, kind: api.languages.CompletionItemKind.Field, insertText: field, range: range };
        }) };
      }
    });
  }

  var editor = {
    fields: [],
    setModel: function (code, language, scriptJson) {
      state.code = String(code);
      state.language = String(language);
      try { state.script = JSON.parse(scriptJson); } catch (e) { state.script = null; }
      showModel();
    },
    clear: function () {
      state.script = null;
      state.code = '';
      if (view) {
        quiet = true;
        view.setValue('');
        quiet = false;
      }
    },
    get readOnly() { return state.readOnly; },
    set readOnly(value) {
      state.readOnly = !!value;
      if (view) view.updateOptions({ readOnly: state.readOnly });
    },
    get wordWrap() { return state.wordWrap; },
    set wordWrap(value) {
      state.wordWrap = value === 'on' ? 'on' : 'off';
      if (view) view.updateOptions({ wordWrap: state.wordWrap });
    },
    // setSuggestions(language, fields) offers the fields; setSuggestions([]) offers none.
    setSuggestions: function (language, fields) {
      if (Array.isArray(language)) {
        state.suggestionLanguage = null;
        state.suggestions = [];
      } else {
        state.suggestionLanguage = String(language);
        state.suggestions = Array.isArray(fields) ? fields.map(String) : [];
      }
      registerSuggestions();
    },
    setFields: function (fields) { editor.fields = Array.isArray(fields) ? fields : []; },
    replaceSelection: function (text) {
      if (!view) return;
      view.executeEdits('tavrin', [{ range: view.getSelection(), text: String(text), forceMoveMarkers: true }]);
      view.focus();
    },
    getValue: function () { return view ? view.getValue() : state.code; },
    focus: function () { if (view) view.focus(); },
    runAction: function (id) {
      if (!view) return;
      var action = view.getAction(id);
      if (action) action.run();
    },
    trigger: function (source, handlerId) { if (view) view.trigger(source, handlerId, null); },
    layout: function () { if (view) view.layout(); },
    get ready() { return view !== null; },
    attach: function (monacoApi, container) {
      api = monacoApi;
      view = api.editor.create(container, {
        automaticLayout: false,
        readOnly: state.readOnly,
        wordWrap: state.wordWrap,
        minimap: { enabled: false },
        links: true
      });
      showModel();
      registerSuggestions();
    }
  };
  window.editor = editor;
})();
