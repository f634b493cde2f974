import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const pureImports = [
  "error",
  {
    patterns: [
      {
        group: ["react", "react-dom", "react/*", "zustand", "zustand/*", "@tanstack/*", "lucide-react"],
        message: "Pure rules must not use React or a store library.",
      },
      {
        group: [
          "**/editorStore*",
          "**/store/editorState*",
          "**/store/documentHistory*",
          "**/hostBridge*",
          "**/hostShell*",
          "**/shellStore*",
          "**/shellServices*",
          "**/ShellContext*",
          "**/actions/*",
        ],
        message: "Pure rules must not import the store, the shell or the host bridge.",
      },
    ],
  },
];

/** Imports of the folders that sit above a layer: a layer below never reaches up into them. */
const upperLayers = (folders, message) => [
  "error",
  { patterns: [{ group: folders.flatMap((folder) => [`**/${folder}`, `**/${folder}/**`]), message }] },
];
const FEATURE_FOLDERS = ["shell", "ai", "panels", "export", "timeline", "transcriptImport", "main"];

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  {
    files: ["**/*.{ts,tsx,js}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    // The editor core is the bottom layer: actions, the shell and the feature folders
    // import it, never the other way round. (The pure folders below fence themselves
    // further.)
    files: ["src/core/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": upperLayers(
        ["actions", ...FEATURE_FOLDERS],
        "The editor core must not import actions, the shell or a feature folder.",
      ),
    },
  },
  {
    // Actions depend on the editor core alone: what they work with is declared in
    // actions/capabilities.ts and the shell hands it over, so no import cycle runs
    // through actions and the folders that show them.
    files: ["src/actions/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": upperLayers(
        FEATURE_FOLDERS,
        "Actions must not import the shell or a feature folder: declare what they need in actions/capabilities.ts.",
      ),
    },
  },
  {
    // Pure rules (edit decisions, project documents, key bindings, and the rules/ folders:
    // selection, look precedence, playback) never reach React, a store or the host: they
    // are plain functions of their arguments, tested without a window.
    files: [
      "src/core/editDecisions/**/*.ts",
      "src/core/document/**/*.ts",
      "src/core/keybindings.ts",
      "src/**/rules/**/*.ts",
    ],
    rules: { "no-restricted-imports": pureImports },
  },
  {
    // The document worker's code runs in a Web Worker, where neither the window's host
    // bridge nor its store exist; its tests may use both.
    files: ["src/core/documentFiles/**/*.ts"],
    ignores: ["**/*.test.ts"],
    rules: { "no-restricted-imports": pureImports },
  },
  {
    // The timeline's geometry, mapping and decoding stay pure: views and loaders call them.
    files: ["src/timeline/model/**/*.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: [
                "react",
                "react-dom",
                "zustand",
                "zustand/*",
                "**/editorStore*",
                "**/hostBridge*",
                "**/shell/*",
              ],
              message: "The timeline's model must stay pure.",
            },
          ],
        },
      ],
    },
  },
  {
    // The export's rules (request, names, transcript texts) stay pure like the edit decisions.
    files: ["src/export/rules/**/*.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["react", "react-dom", "zustand", "zustand/*"],
              message: "Export rules must stay pure.",
            },
            {
              group: ["**/editorStore*", "**/hostBridge*", "**/shell/**", "../*.tsx", "../export*"],
              message: "Export rules must not import the store, the host or the views.",
            },
          ],
        },
      ],
    },
  },
);
