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
);
