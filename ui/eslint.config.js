import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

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
    // Edit decisions stay pure: they never reach React, the store or the host.
    files: ["src/core/editDecisions/**/*.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["react", "react-dom", "zustand", "zustand/*"],
              message: "Edit decisions must stay pure.",
            },
            {
              group: ["../editorStore*", "../hostBridge*"],
              message: "Edit decisions must not import the store or the host.",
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
